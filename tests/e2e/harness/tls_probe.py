"""A bare HTTPS server on a free port that records each connection's handshake and request: the
way to see whether the web view sent anything to a server whose certificate it must refuse."""

import socket
import ssl
import threading

PAGE = b"<!DOCTYPE html><html><head><title>probe</title></head><body>probe</body></html>"


class TlsProbe:
    def __init__(self, host: str, cert_path: str, key_path: str):
        self.context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        self.context.load_cert_chain(cert_path, key_path)
        self.host = host
        self.socket = socket.create_server((host, 0))
        self.port = self.socket.getsockname()[1]
        self._lock = threading.Lock()
        self._handshakes: list[str] = []  # "ok", or the failure
        self._requests: list[str] = []    # request lines
        threading.Thread(target=self._accept, daemon=True).start()

    def url(self, path: str) -> str:
        return f"https://{self.host}:{self.port}{path}"

    def handshakes(self) -> list[str]:
        with self._lock:
            return list(self._handshakes)

    def requests(self) -> list[str]:
        with self._lock:
            return list(self._requests)

    def close(self) -> None:
        self.socket.close()

    def _accept(self) -> None:
        while True:
            try:
                connection, _ = self.socket.accept()
            except OSError:
                return
            threading.Thread(target=self._serve, args=(connection,), daemon=True).start()

    def _serve(self, connection: socket.socket) -> None:
        connection.settimeout(10)
        try:
            tls = self.context.wrap_socket(connection, server_side=True)
        except (ssl.SSLError, OSError) as error:
            with self._lock:
                self._handshakes.append(f"failed: {error}")
            connection.close()
            return
        with self._lock:
            self._handshakes.append("ok")
        with tls:
            try:
                head = tls.recv(65536)
            except (ssl.SSLError, OSError):
                return
            if not head:
                return
            with self._lock:
                self._requests.append(head.split(b"\r\n", 1)[0].decode("latin-1"))
            tls.sendall(b"HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\n"
                        b"Content-Length: " + str(len(PAGE)).encode() +
                        b"\r\nConnection: close\r\n\r\n" + PAGE)
