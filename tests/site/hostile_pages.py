"""What the attack tests need of the stand-in site beyond its pages: answers that the engine turns
into downloads, a page that is slow to arrive, and a second HTTPS port (another origin on the
maker's own host).

Routes (served by server.py through `serve_get`):
  GET /hostile/attachment?name=NAME   a small file sent as an attachment named NAME
  GET /hostile/big.png?size=N         an N by N PNG (at most 8192), one colour: small to send,
                                      N * N * 4 bytes of pixels once decoded
  GET /hostile/slow?ms=N              a game-like page, after N milliseconds (at most 10 s)
Listener: HTTPS on the site's port + 1, the same routes (`extra_servers`).
"""

import functools
import struct
import time
import zlib

import pages

ATTACHMENT = b"hostile download\n"


@functools.lru_cache(maxsize=4)
def big_png(size: int) -> bytes:
    """RGBA, every pixel (12, 34, 56, 255)."""
    def chunk(kind: bytes, data: bytes) -> bytes:
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    row = b"\x00" + bytes((12, 34, 56, 255)) * size
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(row * size, 9)) + chunk(b"IEND", b""))


def serve_get(handler, path: str, params: dict) -> bool:
    """Answers the routes above; False for any other path."""
    if path == "/hostile/attachment":
        name = params.get("name", ["hostile.txt"])[0].replace('"', "")
        handler.answer(200, ATTACHMENT, "application/octet-stream",
                       {"Content-Disposition": f'attachment; filename="{name}"'})
        return True
    if path == "/hostile/big.png":
        size = max(1, min(int(params.get("size", ["4096"])[0]), 8192))
        handler.answer(200, big_png(size), "image/png")
        return True
    if path == "/hostile/slow":
        delay = min(int(params.get("ms", ["1000"])[0]), 10000)
        time.sleep(delay / 1000)
        handler.answer(200, pages.simple("slow", "slow page"))
        return True
    return False


def extra_servers(make_server, https_port: int, state, context) -> list:
    """The listener of another port on the same host."""
    return [make_server(https_port + 1, "https", state, context)]
