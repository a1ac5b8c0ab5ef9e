/* Decodes a batch of streams with the native build of the decoder, so the WebAssembly
 * build can be compared with it byte for byte (rle_wasm.test.js).
 * stdin: records of input length, output size, row delta (u32 little-endian each) and
 * the stream. stdout: per record one byte (1 decoded, 0 failed) and the output buffer,
 * zeroed before decoding as the page does. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "decoder/rle.h"

static int readU32(uint32_t* value) {
  uint8_t b[4];
  if (fread(b, 1, 4, stdin) != 4) return 0;
  *value = (uint32_t)b[0] | (uint32_t)b[1] << 8 | (uint32_t)b[2] << 16 | (uint32_t)b[3] << 24;
  return 1;
}

int main(void) {
  uint32_t inputLength, outputSize, rowDelta;
  while (readU32(&inputLength)) {
    if (!readU32(&outputSize) || !readU32(&rowDelta)) return 2;
    uint8_t* input = malloc(inputLength ? inputLength : 1);
    uint8_t* output = calloc(outputSize ? outputSize : 1, 1);
    if (!input || !output || fread(input, 1, inputLength, stdin) != inputLength) return 2;
    uint8_t ok = RleDecompress(input, inputLength, output, outputSize, rowDelta) ? 1 : 0;
    fwrite(&ok, 1, 1, stdout);
    fwrite(output, 1, outputSize, stdout);
    free(input);
    free(output);
  }
  return 0;
}
