"""A stand-in speech server: answers the Speech Synthesis Interface Protocol (SSIP) as
speech-dispatcher does on a Unix socket, and writes every text a client asks it to speak to a
file, one utterance a line, as it arrives. Screen reader tests read what would have been said
from there.

Usage: speech_recorder.py SOCKET_PATH OUTPUT_FILE
"""
import html
import os
import re
import socketserver
import sys

socket_path, output_path = sys.argv[1:3]
output = open(output_path, "a", buffering=1, encoding="utf-8")


def spoken_text(lines):
    text = "\n".join(line[1:] if line.startswith("..") else line for line in lines)
    # Clients may speak in SSML: the words are what is left without the markup.
    text = html.unescape(re.sub(r"<[^>]*>", "", text))
    return " ".join(text.split())


class Client(socketserver.StreamRequestHandler):
    def reply(self, *lines):
        *data, last = lines
        out = "".join("%s-%s\r\n" % (last[:3], line) for line in data) + last + "\r\n"
        self.wfile.write(out.encode())
        self.wfile.flush()

    def handle(self):
        message = 0
        while True:
            line = self.rfile.readline()
            if not line:
                return
            words = line.decode("utf-8", "replace").rstrip("\r\n").split(" ")
            command = words[0].upper()
            if command == "SPEAK":
                self.reply("230 OK RECEIVING DATA")
                body = []
                while True:
                    data = self.rfile.readline()
                    if not data:
                        return
                    text = data.decode("utf-8", "replace").rstrip("\r\n")
                    if text == ".":
                        break
                    body.append(text)
                said = spoken_text(body)
                if said:
                    output.write(said + "\n")
                message += 1
                self.reply(str(message), "225 OK MESSAGE QUEUED")
            elif command in ("CHAR", "KEY", "SOUND_ICON"):
                message += 1
                self.reply(str(message), "225 OK MESSAGE QUEUED")
            elif command == "HISTORY":
                self.reply("1", "240 OK CLIENT ID SENT")
            elif command == "LIST":
                self.reply("250 OK LIST SENT")
            elif command == "GET":
                self.reply("251 OK GET RETURNED")
            elif command == "QUIT":
                self.reply("231 HAPPY HACKING")
                return
            elif command == "SET" and len(words) > 2 and words[2].upper() == "CLIENT_NAME":
                self.reply("208 OK CLIENT NAME SET")
            else:
                self.reply("200 OK")


class Server(socketserver.ThreadingMixIn, socketserver.UnixStreamServer):
    daemon_threads = True


if os.path.exists(socket_path):
    os.unlink(socket_path)
Server(socket_path, Client).serve_forever()
