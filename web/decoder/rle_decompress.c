/*
 * Decodes an interleaved RLE bitmap stream one order at a time: each header byte is mapped to an
 * order code, its length is read through the order helpers, and a handler writes the order's
 * pixels through the bounded output cursor. One Decoder carries the state shared across orders:
 * the current foreground colour (white at the start), whether the order began on the first row,
 * and whether the next background run must open with a foreground pixel. Each handler checks
 * output room for the whole order before writing, and any failure ends decoding with 0.
 */
#include "rle.h"

#include "rle_orders.h"
#include "rle_stream.h"

enum { WHITE_PIXEL = 0xFFFF, BLACK_PIXEL = 0x0000 };

typedef struct Decoder {
  RleSource src;
  RleOutput out;
  uint16_t foreground;
  /* Decided when an order starts and kept until it ends, as the encoder assumes: an
   * order that begins on the first row treats the row above as black throughout. */
  int firstRow;
  /* Two background runs in a row are split by one foreground pixel. */
  int insertForeground;
} Decoder;

static uint16_t backgroundPixel(const Decoder* d) {
  return d->firstRow ? BLACK_PIXEL : rlePixelAbove(&d->out);
}

static uint16_t foregroundPixel(const Decoder* d) {
  return d->firstRow ? d->foreground : (uint16_t)(rlePixelAbove(&d->out) ^ d->foreground);
}

static int backgroundRun(Decoder* d, uint32_t length) {
  if (!rleHasRoom(&d->out, length)) return 0;
  /* The inserted pixel counts toward `length`, so the room check above already covers it; a
     zero-length run writes nothing at all. */
  if (d->insertForeground && length > 0) {
    rleWritePixel(&d->out, foregroundPixel(d));
    length--;
  }
  if (d->firstRow)
    rleFill(&d->out, BLACK_PIXEL, length);
  else
    rleCopyAbove(&d->out, length);
  return 1;
}

static int foregroundRun(Decoder* d, uint32_t length) {
  if (!rleHasRoom(&d->out, length)) return 0;
  if (d->firstRow) {
    rleFill(&d->out, d->foreground, length);
    return 1;
  }
  /* Reads each pixel above from the current position, so a run longer than a row XORs pixels this
     same run has just written. */
  for (; length > 0; length--) rleWritePixel(&d->out, (uint16_t)(rlePixelAbove(&d->out) ^ d->foreground));
  return 1;
}

static int setForegroundRun(Decoder* d, uint32_t length) {
  if (!rleReadPixel(&d->src, &d->foreground)) return 0;
  return foregroundRun(d, length);
}

static int ditheredRun(Decoder* d, uint32_t length) {
  uint16_t first, second;
  if (!rleReadPixel(&d->src, &first) || !rleReadPixel(&d->src, &second)) return 0;
  /* Each unit of `length` is a pair, so a length of 3 writes six pixels: first, second, first,
     second, first, second. */
  if (!rleHasRoom(&d->out, (size_t)length * 2)) return 0;
  for (; length > 0; length--) {
    rleWritePixel(&d->out, first);
    rleWritePixel(&d->out, second);
  }
  return 1;
}

static int colorRun(Decoder* d, uint32_t length) {
  uint16_t pixel;
  if (!rleReadPixel(&d->src, &pixel)) return 0;
  if (!rleHasRoom(&d->out, length)) return 0;
  rleFill(&d->out, pixel, length);
  return 1;
}

static int colorImage(Decoder* d, uint32_t length) {
  /* The input is checked for every pixel up front, which is why the reads below ignore their
     result. */
  if (!rleHasBytes(&d->src, (size_t)length * 2) || !rleHasRoom(&d->out, length)) return 0;
  for (; length > 0; length--) {
    uint16_t pixel;
    rleReadPixel(&d->src, &pixel);
    rleWritePixel(&d->out, pixel);
  }
  return 1;
}

/* One bit per pixel, least significant first: set is foreground, clear background. */
static void writeBitmask(Decoder* d, uint8_t bitmask, uint32_t pixels) {
  for (uint32_t bit = 0; bit < pixels; bit++) {
    uint16_t pixel = (bitmask >> bit) & 1 ? foregroundPixel(d) : backgroundPixel(d);
    rleWritePixel(&d->out, pixel);
  }
}

static int foregroundBackgroundImage(Decoder* d, uint32_t length) {
  if (!rleHasRoom(&d->out, length)) return 0;
  while (length > 0) {
    /* Each bitmask byte covers up to eight pixels; a length of 10 reads two bytes, using all 8
       bits of the first and the low 2 bits of the second. */
    uint32_t pixels = length < 8 ? length : 8;
    uint8_t bitmask;
    if (!rleReadByte(&d->src, &bitmask)) return 0;
    writeBitmask(d, bitmask, pixels);
    length -= pixels;
  }
  return 1;
}

static int setForegroundBackgroundImage(Decoder* d, uint32_t length) {
  if (!rleReadPixel(&d->src, &d->foreground)) return 0;
  return foregroundBackgroundImage(d, length);
}

static int specialBitmask(Decoder* d, uint8_t bitmask) {
  if (!rleHasRoom(&d->out, 8)) return 0;
  writeBitmask(d, bitmask, 8);
  return 1;
}

static int singlePixel(Decoder* d, uint16_t pixel) {
  if (!rleHasRoom(&d->out, 1)) return 0;
  rleWritePixel(&d->out, pixel);
  return 1;
}

static int runOrder(Decoder* d, int code, uint32_t length) {
  switch (code) {
    case REGULAR_FG_RUN:
    case MEGA_MEGA_FG_RUN:
      return foregroundRun(d, length);
    case LITE_SET_FG_FG_RUN:
    case MEGA_MEGA_SET_FG_RUN:
      return setForegroundRun(d, length);
    case LITE_DITHERED_RUN:
    case MEGA_MEGA_DITHERED_RUN:
      return ditheredRun(d, length);
    case REGULAR_COLOR_RUN:
    case MEGA_MEGA_COLOR_RUN:
      return colorRun(d, length);
    case REGULAR_FGBG_IMAGE:
    case MEGA_MEGA_FGBG_IMAGE:
      return foregroundBackgroundImage(d, length);
    case LITE_SET_FG_FGBG_IMAGE:
    case MEGA_MEGA_SET_FGBG_IMAGE:
      return setForegroundBackgroundImage(d, length);
    case REGULAR_COLOR_IMAGE:
    case MEGA_MEGA_COLOR_IMAGE:
      return colorImage(d, length);
    default:
      return 0;
  }
}

static int specialOrder(Decoder* d, int code) {
  switch (code) {
    case SPECIAL_FGBG_1:
      /* 0x03 makes pixels 0 and 1 foreground and pixels 2 to 7 background; 0x05 below makes pixels
         0 and 2 foreground. */
      return specialBitmask(d, 0x03);
    case SPECIAL_FGBG_2:
      return specialBitmask(d, 0x05);
    case SPECIAL_WHITE:
      return singlePixel(d, WHITE_PIXEL);
    case SPECIAL_BLACK:
      return singlePixel(d, BLACK_PIXEL);
    default:
      return 0;
  }
}

static int isSpecial(int code) {
  return code == SPECIAL_FGBG_1 || code == SPECIAL_FGBG_2 || code == SPECIAL_WHITE ||
         code == SPECIAL_BLACK;
}

static int isBackgroundRun(int code) { return code == REGULAR_BG_RUN || code == MEGA_MEGA_BG_RUN; }

static int decodeOrder(Decoder* d) {
  /* First-row status is re-evaluated only when an order starts, and leaving the first row also
     drops any pending foreground insertion. */
  if (d->firstRow && !rleOnFirstRow(&d->out)) {
    d->firstRow = 0;
    d->insertForeground = 0;
  }
  uint8_t header;
  /* Unchecked because the caller only decodes while input remains, so one byte is always there. */
  rleReadByte(&d->src, &header);
  int code = rleOrderCode(header);
  /* Special orders carry no length and cancel a pending insertion. */
  if (isSpecial(code)) {
    d->insertForeground = 0;
    return specialOrder(d, code);
  }
  uint32_t length;
  if (!rleRunLength(&d->src, code, header, &length)) return 0;
  if (isBackgroundRun(code)) {
    int ok = backgroundRun(d, length);
    /* Set even if the run failed. Only a background run sets it, and every other order clears it,
       so only back-to-back background runs get the separating pixel. */
    d->insertForeground = 1;
    return ok;
  }
  d->insertForeground = 0;
  return runOrder(d, code, length);
}

int RleDecompress(const uint8_t* input, uint32_t inputLength, uint8_t* output,
                  uint32_t outputSize, uint32_t rowDelta) {
  Decoder d = {
      .src = {.data = input, .length = inputLength, .pos = 0},
      .out = {.data = output, .size = outputSize, .pos = 0, .rowDelta = rowDelta},
      .foreground = WHITE_PIXEL,
      .firstRow = 1,
      .insertForeground = 0,
  };
  /* Success requires the input to end exactly at an order boundary; empty input returns 1 having
     written nothing. */
  while (!rleAtEnd(&d.src)) {
    if (!decodeOrder(&d)) return 0;
  }
  return 1;
}
