// The short tone of a DVR event whose action asks for a beep.
#pragma once

// Plays a sine tone on the default audio output and returns at once; true
// when the tone was started. Without an audio output (or one that cannot
// play the tone) nothing sounds, and the first such beep of the run says so
// in one log line. User-interface thread.
bool PlayEventTone(int frequency, int durationMs);
