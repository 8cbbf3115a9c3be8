# A throwaway HTTP server on 127.0.0.1 for the download tests.
# Arguments: port, folder. Paths:
#   /files/<name>      the file of that name in the folder (404 when missing)
#   /status/<code>     that status with a short body
#   /truncated         announces 10000 bytes, sends 100 and closes
#   /redirect/<name>   302 to /files/<name>
import os
import sys
from http.server import BaseHTTPRequestHandler, HTTPServer


class Handler(BaseHTTPRequestHandler):
    folder = "."

    def log_message(self, *args):
        pass

    def send_body(self, code, body, length=None):
        self.send_response(code)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", str(len(body) if length is None else length))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        parts = self.path.split("/")
        if len(parts) == 3 and parts[1] == "files":
            path = os.path.join(self.folder, os.path.basename(parts[2]))
            if not os.path.isfile(path):
                self.send_body(404, b"not found")
                return
            with open(path, "rb") as f:
                self.send_body(200, f.read())
        elif len(parts) == 3 and parts[1] == "status":
            self.send_body(int(parts[2]), b"status body")
        elif self.path == "/truncated":
            self.send_body(200, b"x" * 100, length=10000)
            self.wfile.flush()
            self.close_connection = True
        elif len(parts) == 3 and parts[1] == "redirect":
            self.send_response(302)
            self.send_header("Location", "/files/" + parts[2])
            self.send_header("Content-Length", "0")
            self.end_headers()
        else:
            self.send_body(404, b"not found")


def main():
    port, folder = int(sys.argv[1]), sys.argv[2]
    Handler.folder = folder
    HTTPServer(("127.0.0.1", port), Handler).serve_forever()


if __name__ == "__main__":
    main()
