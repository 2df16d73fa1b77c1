// The shell's global script object, run at the start of every page and frame. It wraps the
// native call function that the web-process extension defines in each frame; the shell learns
// the caller from the engine, never from anything this script sends.
(function () {
  'use strict';
  if (Object.prototype.hasOwnProperty.call(window, '__SKIFF__')) return;

  // Taken now, before any page script runs, so later changes to globals do not reach it.
  const nativeCall = window.__skiff_ipc;
  const stringify = JSON.stringify;
  const isView = ArrayBuffer.isView;
  const PromiseReject = Promise.reject.bind(Promise);

  function bytesOf(data) {
    const bytes = data instanceof ArrayBuffer
      ? new Uint8Array(data)
      : new Uint8Array(data.buffer, data.byteOffset, data.byteLength);
    return Array.from(bytes);
  }

  // Sends a command; the Promise resolves with the shell's JSON reply or rejects with an Error
  // carrying its text. `options` is accepted for later use.
  function invoke(cmd, args = {}, options) {
    void options;
    if (typeof nativeCall !== 'function') {
      return PromiseReject(new Error('the command bridge is not available in this page'));
    }
    let request;
    try {
      request = args instanceof ArrayBuffer || isView(args)
        ? stringify({ cmd, raw: bytesOf(args) })
        : stringify({ cmd, args });
    } catch (error) {
      return PromiseReject(error);
    }
    return nativeCall(request);
  }

  // Callbacks the shell calls back by number, with `__callback(id, payload)`.
  const callbacks = new Map();
  let lastCallbackId = 0;

  function transformCallback(callback, once = false) {
    const id = ++lastCallbackId;
    callbacks.set(id, { callback, once: Boolean(once) });
    return id;
  }

  function unregisterCallback(id) {
    callbacks.delete(id);
  }

  function runCallback(id, payload) {
    const entry = callbacks.get(id);
    if (!entry) return;
    if (entry.once) callbacks.delete(id);
    if (typeof entry.callback === 'function') entry.callback(payload);
  }

  const api = {
    core: { invoke, transformCallback, unregisterCallback },
  };
  Object.defineProperty(api, '__callback', { value: runCallback });
  // Later modules add their own members (event, window, ...) to this object.
  Object.defineProperty(window, '__SKIFF__', {
    value: api,
    writable: false,
    configurable: false,
    enumerable: false,
  });
})();
