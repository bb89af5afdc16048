// The step arithmetic shared by the 4-bit ADPCM codings: a code's three
// magnitude bits add the step, half of it and a quarter of it, an eighth is
// always added, bit 3 is the sign; the step index then moves by the code's
// magnitude. The codings differ only in their tables and sample range.
#pragma once

struct AdpcmTable {
    const int* steps;
    const int* adjust;  // index change per magnitude 0-7
    int lastIndex;
    int low;            // sample range
    int high;
};

const AdpcmTable& DvrAdpcmTable();    // the DVR's own coding, 91 steps
const AdpcmTable& ImaAdpcmTable();    // IMA (DVI), 89 steps
const AdpcmTable& Oki12AdpcmTable();  // the common OKI coding, 49 steps, 12-bit samples

// Decodes one code: updates predictor and step index, returns the sample.
int AdpcmDecodeCode(int& predictor, int& index, int code, const AdpcmTable& table);
