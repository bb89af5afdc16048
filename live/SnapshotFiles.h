// Writers of the snapshot files: a 32-bit bottom-up BMP and a baseline JPEG
// in a JFIF 1.01 wrapper made by our own encoder.
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

// Encodes a picture of 32-bit pixels (blue, green, red, unused; rows top to
// bottom, width x 4 bytes each) as a baseline JPEG with no chroma
// subsampling; quality scales the standard quantisation tables in percent.
std::vector<uint8_t> EncodeJpeg(const uint8_t* picture, int width, int height, int quality);

// Writes EncodeJpeg's bytes to path. False when the file cannot be written;
// a file left partly written is removed.
bool SaveJpegFile(const uint8_t* picture, int width, int height, const QString& path, int quality);

// Writes the picture as a 32-bit BMP, rows bottom-up. Same failure rules.
bool SaveBmpFile(const uint8_t* picture, int width, int height, const QString& path);
