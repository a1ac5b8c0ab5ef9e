/* The order codes of the interleaved RLE bitmap stream and the lengths they carry. */
#ifndef WEB_DECODER_RLE_ORDERS_H
#define WEB_DECODER_RLE_ORDERS_H

#include <stdint.h>

#include "rle_stream.h"

enum RleOrderCode {
  REGULAR_BG_RUN = 0x0,
  REGULAR_FG_RUN = 0x1,
  REGULAR_FGBG_IMAGE = 0x2,
  REGULAR_COLOR_RUN = 0x3,
  REGULAR_COLOR_IMAGE = 0x4,
  LITE_SET_FG_FG_RUN = 0xC,
  LITE_SET_FG_FGBG_IMAGE = 0xD,
  LITE_DITHERED_RUN = 0xE,
  MEGA_MEGA_BG_RUN = 0xF0,
  MEGA_MEGA_FG_RUN = 0xF1,
  MEGA_MEGA_FGBG_IMAGE = 0xF2,
  MEGA_MEGA_COLOR_RUN = 0xF3,
  MEGA_MEGA_COLOR_IMAGE = 0xF4,
  MEGA_MEGA_SET_FG_RUN = 0xF6,
  MEGA_MEGA_SET_FGBG_IMAGE = 0xF7,
  MEGA_MEGA_DITHERED_RUN = 0xF8,
  SPECIAL_FGBG_1 = 0xF9,
  SPECIAL_FGBG_2 = 0xFA,
  SPECIAL_WHITE = 0xFD,
  SPECIAL_BLACK = 0xFE,
};

/* The order code of a header byte. Codes outside the enumeration are possible
 * (0xA0-0xBF, 0xF5, 0xFB, 0xFC, 0xFF) and are not valid orders. */
int rleOrderCode(uint8_t header);

/* Reads the run length of an order whose header byte has been consumed, taking any
 * length bytes that follow it from `src`. For image orders of the foreground/background
 * kind the length counts pixels, one bitmask bit each. Returns 0 when the stream ends
 * inside the length, or for an order that carries no length. */
int rleRunLength(RleSource* src, int code, uint8_t header, uint32_t* length);

#endif
