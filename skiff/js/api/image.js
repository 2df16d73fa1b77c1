// Images as resources: from RGBA pixels, or from PNG bytes or a PNG file.
(function () {
  'use strict';
  const skiff = window.__SKIFF__;
  if (!skiff || skiff.image) return;
  const invoke = skiff.core.invoke;

  function byteArray(data) {
    if (data instanceof ArrayBuffer) return Array.from(new Uint8Array(data));
    if (ArrayBuffer.isView(data)) {
      return Array.from(new Uint8Array(data.buffer, data.byteOffset, data.byteLength));
    }
    return Array.from(data);
  }

  class Image extends skiff.__Resource {
    static async new(rgba, width, height) {
      return new Image(await invoke('plugin:image|new', { rgba: byteArray(rgba), width, height }));
    }

    static async fromBytes(bytes) {
      return new Image(await invoke('plugin:image|from_bytes', { bytes: byteArray(bytes) }));
    }

    static async fromPath(path) {
      return new Image(await invoke('plugin:image|from_path', { path }));
    }

    async rgba() {
      return new Uint8Array(await invoke('plugin:image|rgba', { rid: this.rid }));
    }

    size() {
      return invoke('plugin:image|size', { rid: this.rid });
    }
  }

  Object.defineProperty(skiff, 'image', { value: Object.freeze({ Image }), enumerable: true });
})();
