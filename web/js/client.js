// The viewer's session: one WebSocket to the bridge, which relays fast-path updates to the
// page and the page's input events to the remote desktop.

class Client {
  constructor(websocketURL, host, user, password, width, height) {
    this.websocketURL = websocketURL;
    this.host = host;
    this.user = user;
    this.password = password;
    this.width = width;
    this.height = height;
    this.canvas = document.getElementById('canvas');
    this.ctx = this.canvas.getContext('2d');
    this.pointerCacheCanvas = document.getElementById('pointer-cache');
    this.pointerCacheCanvasCtx = this.pointerCacheCanvas.getContext('2d');
    this.connected = false;
    this.pointerCache = {};
    this.socket = null;

    // Bound once, so the very same functions can be removed again.
    for (const name of ['initialize', 'deinitialize', 'handleSocketMessage', 'handleSocketError',
      'handleKeyDown', 'handleKeyUp', 'handleMouseMove', 'handleMouseDown', 'handleMouseUp', 'handleWheel']) {
      this[name] = this[name].bind(this);
    }
  }

  // The handlers that exist only while connected: [target, event, handler].
  inputHandlers() {
    return [
      [window, 'keydown', this.handleKeyDown],
      [window, 'keyup', this.handleKeyUp],
      [this.canvas, 'mousemove', this.handleMouseMove],
      [this.canvas, 'mousedown', this.handleMouseDown],
      [this.canvas, 'mouseup', this.handleMouseUp],
      // Sent as the release of its button, so the browser's menu never opens.
      [this.canvas, 'contextmenu', this.handleMouseUp],
      [this.canvas, 'wheel', this.handleWheel],
    ];
  }

  connectURL() {
    const url = new URL(this.websocketURL);
    const params = { host: this.host, user: this.user, password: this.password, width: this.width, height: this.height };
    for (const [name, value] of Object.entries(params)) url.searchParams.set(name, String(value));
    return url.toString();
  }

  connect() {
    // A missing host is as unusable as an empty one.
    if (!this.host) {
      alert('错误的连接信息');
      return;
    }
    this.socket = new WebSocket(this.connectURL());
    // Array buffers arrive synchronously, so messages are handled in arrival order.
    this.socket.binaryType = 'arraybuffer';
    this.socket.addEventListener('open', this.initialize);
    this.socket.addEventListener('message', this.handleSocketMessage);
    this.socket.addEventListener('error', this.handleSocketError);
    this.socket.addEventListener('close', this.deinitialize);
  }

  initialize() {
    if (this.connected) return;
    for (const [target, type, handler] of this.inputHandlers()) target.addEventListener(type, handler);
    this.connected = true;
  }

  deinitialize() {
    for (const [target, type, handler] of this.inputHandlers()) target.removeEventListener(type, handler);
    this.connected = false;
    for (const style of Object.values(this.pointerCache)) style.remove();
    this.pointerCache = {};
    this.canvas.className = '';
    this.ctx.clearRect(0, 0, this.canvas.width, this.canvas.height);
  }

  disconnect() {
    if (!this.socket) return;
    this.deinitialize();
    this.socket.close(1000);
  }

  // A text message is the bridge's report that the session could not be set up.
  handleSocketMessage(event) {
    if (typeof event.data === 'string') {
      const report = JSON.parse(event.data);
      alert(report.msg);
      window.close();
      return;
    }
    this.handleMessage(event.data);
  }

  handleSocketError(event) {
    console.error('error:', event);
  }

  // Only the first update of a message is handled; fragmentation is not looked at, as
  // each message holds one complete update.
  handleMessage(buffer) {
    if (!this.connected) return;
    const reader = new BinaryReader(buffer);
    const header = parseUpdateHeader(reader);
    if (header.isCompressed()) {
      console.warn('compressing is not supported');
      return;
    }
    switch (header.updateCode) {
      case FASTPATH_UPDATETYPE_BITMAP:
        this.handleBitmap(reader);
        break;
      case FASTPATH_UPDATETYPE_PTR_NULL:
      case FASTPATH_UPDATETYPE_PTR_DEFAULT:
      case FASTPATH_UPDATETYPE_PTR_POSITION:
      case FASTPATH_UPDATETYPE_PTR_COLOR:
      case FASTPATH_UPDATETYPE_PTR_CACHED:
      case FASTPATH_UPDATETYPE_PTR_NEW:
      case FASTPATH_UPDATETYPE_LARGE_POINTER:
        this.handlePointer(header, reader);
        break;
      case FASTPATH_UPDATETYPE_SYNCHRONIZE:
        break;
      default:
        console.warn('unknown update:', header.updateCode);
    }
  }

  handleBitmap(reader) {
    const update = parseBitmapUpdate(reader);
    for (const data of update.rectangles()) drawBitmapData(this.ctx, data);
  }

  handlePointer(header, reader) {
    switch (header.updateCode) {
      case FASTPATH_UPDATETYPE_PTR_NULL:
        this.canvas.className = 'pointer-cache-null';
        break;
      case FASTPATH_UPDATETYPE_PTR_DEFAULT:
        this.canvas.className = 'pointer-cache-default';
        break;
      case FASTPATH_UPDATETYPE_PTR_POSITION:
        console.warn('ptr position is unsupported');
        break;
      case FASTPATH_UPDATETYPE_PTR_COLOR:
        console.warn('ptr color is unsupported');
        break;
      case FASTPATH_UPDATETYPE_PTR_CACHED:
        this.canvas.className = pointerCursorClass(reader.uint16(true));
        break;
      case FASTPATH_UPDATETYPE_PTR_NEW:
        this.handleNewPointer(parseNewPointerUpdate(reader));
        break;
      default:
        console.warn('unknown cursor:', header.updateCode);
    }
  }

  // The cursor image is the whole pointer canvas (its default 300 × 150), with the shape
  // in its top-left corner and the rest transparent.
  handleNewPointer(pointer) {
    const image = pointer.getImageData(this.pointerCacheCanvasCtx);
    if (!image) return;
    this.pointerCacheCanvasCtx.putImageData(image, 0, 0);
    const dataURL = this.pointerCacheCanvas.toDataURL('image/webp', 1);
    const index = pointer.cacheIndex;
    if (this.pointerCache[index]) {
      this.pointerCache[index].remove();
      delete this.pointerCache[index];
    }
    const style = document.createElement('style');
    style.textContent = pointerCursorRule(index, dataURL, pointer.x, pointer.y);
    document.head.appendChild(style);
    this.pointerCache[index] = style;
    this.canvas.className = pointerCursorClass(index);
  }

  send(buffer) {
    this.socket.send(buffer);
  }

  handleKeyDown(event) {
    this.handleKey(event, new KeyboardEventKeyDown(event.code), 'undefined key down:');
  }

  handleKeyUp(event) {
    this.handleKey(event, new KeyboardEventKeyUp(event.code), 'undefined key up:');
  }

  // Browser auto-repeat key downs go out like any other key down.
  handleKey(event, keyEvent, unknownText) {
    if (!this.connected) return;
    event.preventDefault();
    if (keyEvent.keyCode === undefined) {
      console.warn(unknownText, event);
      return;
    }
    this.send(keyEvent.serialize());
  }

  // The event's position relative to the screen canvas's top-left corner.
  canvasPosition(event) {
    const offset = elementOffset(this.canvas);
    return { x: event.pageX - offset.left, y: event.pageY - offset.top };
  }

  handleMouseMove(event) {
    const { x, y } = this.canvasPosition(event);
    this.sendMouse(event, new MouseMoveEvent(x, y));
  }

  handleMouseDown(event) {
    const { x, y } = this.canvasPosition(event);
    this.sendMouse(event, new MouseDownEvent(x, y, mouseButtonMap(event.button)));
  }

  handleMouseUp(event) {
    const { x, y } = this.canvasPosition(event);
    this.sendMouse(event, new MouseUpEvent(x, y, mouseButtonMap(event.button)));
  }

  // The larger of the two deltas decides the direction; positive (down or right) is
  // negative rotation.
  handleWheel(event) {
    const horizontal = Math.abs(event.deltaX) > Math.abs(event.deltaY);
    const delta = horizontal ? event.deltaX : event.deltaY;
    const step = Math.round(Math.abs(delta) * 15 / 8);
    const { x, y } = this.canvasPosition(event);
    this.sendMouse(event, new MouseWheelEvent(x, y, step, delta > 0, horizontal));
  }

  sendMouse(event, mouseEvent) {
    event.preventDefault();
    this.send(mouseEvent.serialize());
  }
}
