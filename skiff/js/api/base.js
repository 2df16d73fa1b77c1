// What the other modules of the bundle share; this file sorts first among them.
(function () {
  'use strict';
  const skiff = window.__SKIFF__;
  if (!skiff || Object.prototype.hasOwnProperty.call(skiff, '__document')) return;

  // Callback numbers start again in every document and frame, so the shell sends each callback
  // with the token of the document that registered it, and the call runs only there.
  const bytes = new Uint8Array(16);
  if (window.crypto && typeof window.crypto.getRandomValues === 'function') {
    window.crypto.getRandomValues(bytes);
  } else {
    for (let i = 0; i < bytes.length; i += 1) bytes[i] = Math.floor(Math.random() * 256);
  }
  const token = Array.from(bytes, (byte) => byte.toString(16).padStart(2, '0')).join('');
  Object.defineProperty(skiff, '__document', { value: token });

  // The arguments that name a page function for the shell to call back: {handler, document}.
  function callbackArgs(callback, once = false) {
    return { handler: skiff.core.transformCallback(callback, once), document: token };
  }
  Object.defineProperty(skiff, '__callbackArgs', { value: callbackArgs });

  // A resource the shell keeps for this page (image, menu, tray icon), named by its id.
  class Resource {
    constructor(rid) {
      this.rid = rid;
    }

    close() {
      return skiff.core.invoke('plugin:resources|close', { rid: this.rid });
    }
  }
  Object.defineProperty(skiff, '__Resource', { value: Resource });
})();
