// The short tone of a DVR event whose action asks for a beep.
#pragma once

// Plays a sine tone on the default audio output and returns at once; without
// an audio output nothing sounds. User-interface thread.
void PlayEventTone(int frequency, int durationMs);
