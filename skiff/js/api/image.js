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

  const PART = 256 * 1024;

  // The shell answers pixels as base64 text: a few bytes of JSON per three pixels' bytes, not a
  // number per byte.
  function fromBase64(text) {
    if (typeof Uint8Array.fromBase64 === 'function') return Uint8Array.fromBase64(text);
    const binary = atob(text);
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
    return bytes;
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

    // In parts, a few at a time: one answer carries at most PART bytes, so that handing it to
    // the page never holds the shell's event loop for long.
    async rgba() {
      const { width, height } = await invoke('plugin:image|size', { rid: this.rid });
      const total = width * height * 4;
      const bytes = new Uint8Array(total);
      let next = 0;
      const fetchParts = async () => {
        while (next < total) {
          const offset = next;
          const length = Math.min(PART, total - offset);
          next += length;
          const part = await invoke('plugin:image|rgba', { rid: this.rid, offset, length });
          bytes.set(fromBase64(part), offset);
        }
      };
      await Promise.all([fetchParts(), fetchParts(), fetchParts(), fetchParts()]);
      return bytes;
    }

    size() {
      return invoke('plugin:image|size', { rid: this.rid });
    }
  }

  Object.defineProperty(skiff, 'image', { value: Object.freeze({ Image }), enumerable: true });
})();
