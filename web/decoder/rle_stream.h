/* Bounded cursors over the compressed input and the pixel output. Every read and
 * write of the decoder goes through these, so a malformed stream can only make a
 * call fail, never step outside either buffer. */
#ifndef WEB_DECODER_RLE_STREAM_H
#define WEB_DECODER_RLE_STREAM_H

#include <stddef.h>
#include <stdint.h>

typedef struct RleSource {
  const uint8_t* data;
  size_t length;
  size_t pos;
} RleSource;

typedef struct RleOutput {
  uint8_t* data;
  size_t size;
  size_t pos;
  size_t rowDelta;
} RleOutput;

static inline int rleAtEnd(const RleSource* src) { return src->pos >= src->length; }

static inline int rleReadByte(RleSource* src, uint8_t* value) {
  if (src->pos >= src->length) return 0;
  *value = src->data[src->pos++];
  return 1;
}

static inline int rleReadU16(RleSource* src, uint16_t* value) {
  if (src->length - src->pos < 2) return 0;
  *value = (uint16_t)(src->data[src->pos] | src->data[src->pos + 1] << 8);
  src->pos += 2;
  return 1;
}

/* Pixels are 16 bits, little-endian, as on the wire. */
static inline int rleReadPixel(RleSource* src, uint16_t* pixel) { return rleReadU16(src, pixel); }

static inline int rleHasBytes(const RleSource* src, size_t count) {
  return count <= src->length - src->pos;
}

/* Callers check the room for a whole order before writing any of it. */
static inline int rleHasRoom(const RleOutput* out, size_t pixels) {
  return pixels <= (out->size - out->pos) / 2;
}

static inline void rleWritePixel(RleOutput* out, uint16_t pixel) {
  out->data[out->pos] = (uint8_t)pixel;
  out->data[out->pos + 1] = (uint8_t)(pixel >> 8);
  out->pos += 2;
}

static inline int rleOnFirstRow(const RleOutput* out) { return out->pos < out->rowDelta; }

static inline void rleFill(RleOutput* out, uint16_t pixel, size_t count) {
  for (; count > 0; count--) rleWritePixel(out, pixel);
}

/* Only valid past the first row. Copies forward byte by byte, so a run longer than a row
 * repeats what it has just written, as the row above it. */
static inline void rleCopyAbove(RleOutput* out, size_t count) {
  uint8_t* to = out->data + out->pos;
  const uint8_t* from = to - out->rowDelta;
  for (size_t i = 0; i < count * 2; i++) to[i] = from[i];
  out->pos += count * 2;
}

/* Only valid past the first row: the pixel one row delta back. */
static inline uint16_t rlePixelAbove(const RleOutput* out) {
  size_t at = out->pos - out->rowDelta;
  return (uint16_t)(out->data[at] | out->data[at + 1] << 8);
}

#endif
