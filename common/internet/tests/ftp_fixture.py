# A throwaway FTP server on 127.0.0.1 for the transfer tests.
# Arguments: port, root folder, user name, password.
# The folder "ro" below the root is read-only. Moving any file other than the
# kept-aside "blocked.txt.old" onto a file named "blocked.txt" is refused, so
# a test can make the last step of a temporary-name upload fail. Files stored
# in the folder "full" break off after 4096 bytes as if the disk were full.
import errno
import logging
import os
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import DTPHandler, FTPHandler, _FileReadWriteError
from pyftpdlib.servers import FTPServer


class DiskFullDTP(DTPHandler):
    def handle_read(self):
        name = getattr(self.file_obj, "name", "") or ""
        if os.path.basename(os.path.dirname(name)) == "full" and self.tot_bytes_received >= 4096:
            try:
                raise _FileReadWriteError(errno.ENOSPC, "No space left on device")
            except _FileReadWriteError:
                self.handle_error()
            return
        super().handle_read()

    handle_read_event = handle_read


class Handler(FTPHandler):
    def ftp_RNTO(self, path):
        source = self._rnfr
        if source and os.path.basename(path) == "blocked.txt" and not source.endswith("blocked.txt.old"):
            self._rnfr = None
            self.respond("553 Renaming onto this name is refused.")
            return
        return super().ftp_RNTO(path)


def main():
    port, root, user, password = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]
    logging.basicConfig(level=logging.WARNING)
    readonly = os.path.join(root, "ro")
    os.makedirs(readonly, exist_ok=True)
    authorizer = DummyAuthorizer()
    authorizer.add_user(user, password, root, perm="elradfmwMT")
    authorizer.override_perm(user, readonly, "elr", recursive=True)
    os.makedirs(os.path.join(root, "full"), exist_ok=True)
    Handler.authorizer = authorizer
    Handler.dtp_handler = DiskFullDTP
    Handler.passive_ports = None
    server = FTPServer(("127.0.0.1", port), Handler)
    server.serve_forever()


if __name__ == "__main__":
    main()
