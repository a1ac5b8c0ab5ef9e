/* Decoding speed of the native build of the bitmap decoder, in MB/s of decoded pixels,
 * over the streams written by streams.js. */
#define _POSIX_C_SOURCE 199309L  /* clock_gettime */

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

#include "decoder/rle.h"

/* Each of the 7 rounds replays the whole stream set until at least 0.4 s have passed. */
enum { ROUNDS = 7 };
static const double ROUND_SECONDS = 0.4;

/* `data` points into the file buffer, just past the record's 12-byte header. */
typedef struct Stream {
  uint8_t* data;
  uint32_t length, outputSize, rowDelta;
} Stream;

/* Little-endian: the bytes 10 27 00 00 give 0x2710, that is 10000. */
static uint32_t u32le(const uint8_t* p) {
  return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

static double seconds(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

/* Returns the whole file in one allocation, or NULL when it cannot be opened or fully read. */
static uint8_t* readFile(const char* path, long* size) {
  FILE* f = fopen(path, "rb");
  if (!f) return NULL;
  fseek(f, 0, SEEK_END);
  *size = ftell(f);
  fseek(f, 0, SEEK_SET);
  uint8_t* bytes = malloc((size_t)*size);
  if (bytes && fread(bytes, 1, (size_t)*size, f) != (size_t)*size) bytes = NULL;
  fclose(f);
  return bytes;
}

int main(int argc, char** argv) {
  long size;
  uint8_t* file = argc > 1 ? readFile(argv[1], &size) : NULL;
  if (!file) {
    fprintf(stderr, "usage: native_bench STREAMS\n");
    return 2;
  }
  Stream streams[4096];
  size_t count = 0, largest = 0;
  /* Records are a 12-byte header (length, output size, row delta) followed by `length` bytes; a
     record of length 500 at offset 0 puts the next at 512. Parsing stops below 12 remaining bytes
     or at 4096 streams. */
  for (long at = 0; at + 12 <= size && count < 4096; count++) {
    Stream* s = &streams[count];
    s->length = u32le(file + at);
    s->outputSize = u32le(file + at + 4);
    s->rowDelta = u32le(file + at + 8);
    s->data = file + at + 12;
    if (s->outputSize > largest) largest = s->outputSize;
    at += 12 + s->length;
  }
  /* One buffer, sized for the largest output, is reused by every decode. */
  uint8_t* output = malloc(largest);
  /* The machine is shared: the best of several short rounds is the decoder's own speed. */
  double best = 0;
  for (int round = 0; round < ROUNDS; round++) {
    double bytes = 0, start = seconds(), elapsed = 0;
    while (elapsed < ROUND_SECONDS) {
      for (size_t i = 0; i < count; i++) {
        /* A single stream that fails to decode ends the run with status 1. */
        if (!RleDecompress(streams[i].data, streams[i].length, output, streams[i].outputSize,
                           streams[i].rowDelta)) {
          fprintf(stderr, "stream %zu does not decode\n", i);
          return 1;
        }
        bytes += streams[i].outputSize;
      }
      elapsed = seconds() - start;
    }
    /* The rate of each round is its decoded bytes over its own elapsed time; only the best round
       is reported. */
    if (bytes / elapsed > best) best = bytes / elapsed;
  }
  printf("native decode: %.1f MB/s\n", best / 1e6);
  free(output);
  free(file);
  return 0;
}
