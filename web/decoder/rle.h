/* The viewer's bitmap decoder: interleaved run-length encoded bitmap streams of
 * 16-bit pixels, as RDP servers send them for compressed bitmap rectangles.
 * Built twice: to WebAssembly for the page and natively for the tests. */
#ifndef WEB_DECODER_RLE_H
#define WEB_DECODER_RLE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Decodes one RLE_BITMAP_STREAM (the bytes after any compressed-data header) into
 * 16-bit little-endian pixels written row after row from `output`, the bottom row of
 * the bitmap first; each row starts `rowDelta` bytes after the previous one.
 * Returns nonzero on success and 0 on an unknown order, a stream that ends inside an
 * order, or one that would write more than `outputSize` bytes. Nothing outside
 * `output[0, outputSize)` is ever written and nothing past `input + inputLength` read. */
int RleDecompress(const uint8_t* input, uint32_t inputLength, uint8_t* output,
                  uint32_t outputSize, uint32_t rowDelta);

#ifdef __cplusplus
}
#endif

#endif
