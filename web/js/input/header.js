// Fast-path input event codes; the code sits in bits 5-7 of an event's header byte and
// the event's flags in bits 0-4.

const FASTPATH_INPUT_EVENT_SCANCODE = 0x0;
const FASTPATH_INPUT_EVENT_MOUSE = 0x1;
const FASTPATH_INPUT_EVENT_MOUSEX = 0x2;
const FASTPATH_INPUT_EVENT_SYNC = 0x3;
const FASTPATH_INPUT_EVENT_UNICODE = 0x4;
const FASTPATH_INPUT_EVENT_QOE_TIMESTAMP = 0x6;

function inputEventHeader(eventCode, flags) {
  return ((eventCode & 0x07) << 5) | (flags & 0x1F);
}
