"""Game-page variants for the frame-rate benchmarks, and a switch that sends the login page
straight on to one of them, so every contender (which all start at the login page) reaches it
the same way, with no input.

Routes:
  GET  /bench/canvas?sprites=N    a busy 2D-canvas game page: N rotating sprites a frame (3000)
  GET  /bench/webgl?sprites=N     the same scene drawn with WebGL in one batch a frame
  POST /bench/start               body: a path the login page answers with a 302 to (empty: off)
  GET  /bench/requested           when the login page was last asked for (the site's clock), JSON
Both pages fill the window, wait until it is maximised (or 5 s), warm up for 1 s, count frames
for 5 s and report {event: "fps", kind, fps, frames, width, height, renderer} to /report.
"""

import json
import threading
import time

from pages import page

_lock = threading.Lock()
_start_location = ""
_login_requested = None

_COMMON = """
<style>html, body { margin: 0; padding: 0; overflow: hidden; background: #000; }
canvas { display: block; }</style>
<canvas id="stage"></canvas>
<script>
const params = new URLSearchParams(location.search);
const SPRITES = Number(params.get("sprites") || 3000);
const stage = document.getElementById("stage");
function fit() {
  const ratio = window.devicePixelRatio || 1;
  stage.width = Math.round(innerWidth * ratio);
  stage.height = Math.round(innerHeight * ratio);
  stage.style.width = innerWidth + "px";
  stage.style.height = innerHeight + "px";
}
fit();
addEventListener("resize", fit);
let seed = 7;
function random() { seed = (seed * 16807) % 2147483647; return seed / 2147483647; }
const sprites = [];
for (let i = 0; i < SPRITES; i++)
  sprites.push({ x: random(), y: random(), vx: (random() - 0.5) * 0.004,
                 vy: (random() - 0.5) * 0.004, a: random() * 6.283, va: (random() - 0.5) * 0.1,
                 hue: Math.floor(random() * 6) });
function step() {
  for (const s of sprites) {
    s.x += s.vx; s.y += s.vy; s.a += s.va;
    if (s.x < 0 || s.x > 1) s.vx = -s.vx;
    if (s.y < 0 || s.y > 1) s.vy = -s.vy;
  }
}
// Frames are counted once the window is maximised (the game window's normal state).
function measure(kind, draw, renderer) {
  const began = performance.now();
  let phase = "waiting", mark = 0, frames = 0;
  function frame(now) {
    step();
    draw();
    if (phase === "waiting" &&
        ((innerWidth >= screen.availWidth * 0.8 && innerHeight >= screen.availHeight * 0.7) ||
         now - began > 5000)) {
      phase = "warming"; mark = now;
    } else if (phase === "warming" && now - mark >= 1000) {
      phase = "counting"; mark = now; frames = 0;
    } else if (phase === "counting") {
      frames++;
      if (now - mark >= 5000) {
        siteReport({ event: "fps", kind, fps: frames * 1000 / (now - mark), frames,
                     width: stage.width, height: stage.height, renderer });
        phase = "done";
      }
    }
    requestAnimationFrame(frame);
  }
  requestAnimationFrame(frame);
}
</script>
"""

CANVAS = page("Vantorra 2D", _COMMON + """
<script>
const context = stage.getContext("2d");
const images = [];
for (let hue = 0; hue < 6; hue++) {
  const image = document.createElement("canvas");
  image.width = image.height = 32;
  const c = image.getContext("2d");
  const gradient = c.createRadialGradient(16, 16, 2, 16, 16, 16);
  gradient.addColorStop(0, "#fff");
  gradient.addColorStop(1, `hsla(${hue * 60}, 90%, 50%, 0)`);
  c.fillStyle = gradient;
  c.fillRect(0, 0, 32, 32);
  c.fillStyle = `hsl(${hue * 60}, 90%, 40%)`;
  c.fillRect(10, 4, 12, 6);
  images.push(image);
}
function draw() {
  const w = stage.width, h = stage.height;
  context.setTransform(1, 0, 0, 1, 0, 0);
  context.fillStyle = "#102030";
  context.fillRect(0, 0, w, h);
  for (const s of sprites) {
    const cos = Math.cos(s.a), sin = Math.sin(s.a);
    context.setTransform(cos, sin, -sin, cos, s.x * w, s.y * h);
    context.drawImage(images[s.hue], -16, -16);
  }
}
measure("canvas", draw, "2d");
</script>""")

WEBGL = page("Vantorra WebGL", _COMMON + """
<script>
const gl = stage.getContext("webgl", { antialias: false });
if (!gl) {
  siteReport({ event: "fps", kind: "webgl", fps: 0, frames: 0, width: stage.width,
               height: stage.height, renderer: "no WebGL" });
} else {
  const info = gl.getExtension("WEBGL_debug_renderer_info");
  const renderer = info ? gl.getParameter(info.UNMASKED_RENDERER_WEBGL) : gl.getParameter(gl.RENDERER);
  function shader(type, source) {
    const s = gl.createShader(type); gl.shaderSource(s, source); gl.compileShader(s); return s;
  }
  const program = gl.createProgram();
  gl.attachShader(program, shader(gl.VERTEX_SHADER, `
    attribute vec2 position; attribute vec2 corner; attribute float hue;
    varying vec2 uv; varying float vhue;
    void main() { uv = corner; vhue = hue; gl_Position = vec4(position, 0.0, 1.0); }`));
  gl.attachShader(program, shader(gl.FRAGMENT_SHADER, `
    precision mediump float; varying vec2 uv; varying float vhue; uniform sampler2D image;
    void main() {
      vec4 texel = texture2D(image, uv);
      vec3 tint = 0.5 + 0.5 * cos(6.283 * (vhue / 6.0 + vec3(0.0, 0.33, 0.67)));
      gl_FragColor = vec4(texel.rgb * tint, texel.a);
    }`));
  gl.linkProgram(program);
  gl.useProgram(program);
  const image = document.createElement("canvas");
  image.width = image.height = 32;
  const c = image.getContext("2d");
  const gradient = c.createRadialGradient(16, 16, 2, 16, 16, 16);
  gradient.addColorStop(0, "#fff"); gradient.addColorStop(1, "rgba(255,255,255,0)");
  c.fillStyle = gradient; c.fillRect(0, 0, 32, 32);
  c.fillStyle = "#888"; c.fillRect(10, 4, 12, 6);
  const texture = gl.createTexture();
  gl.bindTexture(gl.TEXTURE_2D, texture);
  gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, image);
  gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.LINEAR);
  gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
  gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
  gl.enable(gl.BLEND);
  gl.blendFunc(gl.SRC_ALPHA, gl.ONE_MINUS_SRC_ALPHA);
  const FLOATS = 5; // x, y, u, v, hue
  const vertices = new Float32Array(SPRITES * 6 * FLOATS);
  const buffer = gl.createBuffer();
  gl.bindBuffer(gl.ARRAY_BUFFER, buffer);
  gl.bufferData(gl.ARRAY_BUFFER, vertices.byteLength, gl.DYNAMIC_DRAW);
  const attribute = (name, size, offset) => {
    const at = gl.getAttribLocation(program, name);
    gl.enableVertexAttribArray(at);
    gl.vertexAttribPointer(at, size, gl.FLOAT, false, FLOATS * 4, offset * 4);
  };
  attribute("position", 2, 0); attribute("corner", 2, 2); attribute("hue", 1, 4);
  const corners = [[-1, -1, 0, 1], [1, -1, 1, 1], [1, 1, 1, 0], [-1, -1, 0, 1], [1, 1, 1, 0], [-1, 1, 0, 0]];
  function draw() {
    const w = stage.width, h = stage.height;
    gl.viewport(0, 0, w, h);
    gl.clearColor(0.06, 0.12, 0.19, 1);
    gl.clear(gl.COLOR_BUFFER_BIT);
    const sx = 32 / w, sy = 32 / h;
    let i = 0;
    for (const s of sprites) {
      const cos = Math.cos(s.a), sin = Math.sin(s.a);
      const cx = s.x * 2 - 1, cy = 1 - s.y * 2;
      for (const [px, py, u, v] of corners) {
        vertices[i++] = cx + (px * cos - py * sin) * sx;
        vertices[i++] = cy + (px * sin + py * cos) * sy;
        vertices[i++] = u; vertices[i++] = v; vertices[i++] = s.hue;
      }
    }
    gl.bufferSubData(gl.ARRAY_BUFFER, 0, vertices);
    gl.drawArrays(gl.TRIANGLES, 0, SPRITES * 6);
  }
  measure("webgl", draw, renderer);
}
</script>""")


def serve_get(handler, path: str, params: dict) -> bool:
    """Answers the benchmark's routes; False for any other path."""
    global _login_requested
    if path == "/vtra/client/login.php":
        with _lock:
            _login_requested = time.time()
            location = _start_location
        if not location:
            return False
        handler.answer(302, b"", headers={"Location": location})
        return True
    if path == "/bench/requested":
        with _lock:
            handler.answer(200, json.dumps(_login_requested).encode(), "application/json")
        return True
    if path == "/bench/canvas":
        handler.answer(200, CANVAS)
        return True
    if path == "/bench/webgl":
        handler.answer(200, WEBGL)
        return True
    return False


def serve_post(handler, path: str, body: bytes) -> bool:
    global _start_location
    if path != "/bench/start":
        return False
    with _lock:
        _start_location = body.decode("utf-8")
    handler.answer(204)
    return True
