#include "rle_orders.h"

int rleOrderCode(uint8_t header) {
  if ((header & 0xC0) != 0xC0) return header >> 5;
  if ((header & 0xF0) == 0xF0) return header;
  return header >> 4;
}

/* A zero in the header's length field means the length follows in one byte, biased by
 * the largest value the field could not hold. */
static int lengthWithBias(RleSource* src, uint32_t inHeader, uint32_t bias, uint32_t* length) {
  if (inHeader != 0) {
    *length = inHeader;
    return 1;
  }
  uint8_t next;
  if (!rleReadByte(src, &next)) return 0;
  *length = next + bias;
  return 1;
}

/* Foreground/background images count their pixels in whole bitmask bytes in the header,
 * but exactly (plus one) in the extra byte. */
static int imageLength(RleSource* src, uint32_t inHeader, uint32_t* length) {
  if (inHeader != 0) {
    *length = inHeader * 8;
    return 1;
  }
  uint8_t next;
  if (!rleReadByte(src, &next)) return 0;
  *length = next + 1u;
  return 1;
}

static int megaMegaLength(RleSource* src, uint32_t* length) {
  uint16_t value;
  if (!rleReadU16(src, &value)) return 0;
  *length = value;
  return 1;
}

int rleRunLength(RleSource* src, int code, uint8_t header, uint32_t* length) {
  switch (code) {
    case REGULAR_BG_RUN:
    case REGULAR_FG_RUN:
    case REGULAR_COLOR_RUN:
    case REGULAR_COLOR_IMAGE:
      return lengthWithBias(src, header & 0x1F, 32, length);
    case REGULAR_FGBG_IMAGE:
      return imageLength(src, header & 0x1F, length);
    case LITE_SET_FG_FG_RUN:
    case LITE_DITHERED_RUN:
      return lengthWithBias(src, header & 0x0F, 16, length);
    case LITE_SET_FG_FGBG_IMAGE:
      return imageLength(src, header & 0x0F, length);
    case MEGA_MEGA_BG_RUN:
    case MEGA_MEGA_FG_RUN:
    case MEGA_MEGA_FGBG_IMAGE:
    case MEGA_MEGA_COLOR_RUN:
    case MEGA_MEGA_COLOR_IMAGE:
    case MEGA_MEGA_SET_FG_RUN:
    case MEGA_MEGA_SET_FGBG_IMAGE:
    case MEGA_MEGA_DITHERED_RUN:
      return megaMegaLength(src, length);
    default:
      return 0;
  }
}
