"""What the browsers of the page's tests run in, each started by the test
and ended by its PID: a virtual X server on a free display (Xvfb
-displayfd), a PulseAudio server whose one device is a null sink that the
test can record, and a competing CPU load of busy processes."""

import array
import math
import os
import select
import shutil
import signal
import subprocess
import tempfile
import time


def end_process(process, grace=10):
    """SIGTERM, then SIGKILL after the grace period; by PID only."""
    if process is None or process.poll() is not None:
        return
    process.terminate()
    try:
        process.wait(grace)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


class Xvfb:
    """A virtual screen of width x height at 24 bits; .display is ":N"."""

    def __init__(self, width, height):
        read_end, write_end = os.pipe()
        self.log = tempfile.TemporaryFile()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "%dx%dx24" % (width, height),
             "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_end,), stdout=self.log, stderr=subprocess.STDOUT)
        os.close(write_end)
        number = b""
        deadline = time.time() + 30
        with os.fdopen(read_end, "rb") as reader:
            os.set_blocking(reader.fileno(), False)
            while not number.endswith(b"\n"):
                if time.time() > deadline or self.process.poll() is not None:
                    self.close()
                    raise RuntimeError("Xvfb did not start")
                chunk = reader.read()
                if chunk:
                    number += chunk
                else:
                    time.sleep(0.05)
        self.display = ":" + number.decode().strip()

    def env(self, base=None):
        env = dict(os.environ if base is None else base)
        env["DISPLAY"] = self.display
        return env

    def close(self):
        end_process(self.process)


class SoundServer:
    """PulseAudio with a null sink "page" and nothing else, its socket and
    runtime folder in a temporary folder; env() points a browser at it."""

    def __init__(self):
        self.folder = tempfile.mkdtemp(prefix="ambrelune-pulse-")
        self.socket = os.path.join(self.folder, "socket")
        env = dict(os.environ, HOME=self.folder, XDG_RUNTIME_DIR=self.folder)
        self.log = open(os.path.join(self.folder, "log"), "w")
        self.process = subprocess.Popen(
            ["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--disallow-exit",
             "-L", "module-null-sink sink_name=page",
             "-L", "module-native-protocol-unix socket=%s auth-anonymous=1" % self.socket],
            env=env, stdout=self.log, stderr=subprocess.STDOUT)
        deadline = time.time() + 20
        while subprocess.run(["pactl", "info"], env=self.env(), stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL).returncode != 0:
            if time.time() > deadline or self.process.poll() is not None:
                self.close()
                raise RuntimeError("PulseAudio did not start")
            time.sleep(0.1)

    def env(self, base=None):
        env = dict(os.environ if base is None else base)
        env["PULSE_SERVER"] = "unix:" + self.socket
        return env

    def loudness(self, seconds, limit=10):
        """The RMS level (0 to 1) of what the sink plays for that long, timed
        by the samples themselves: a recorder that a busy machine starts late
        still hears the whole span. 0 if none came within the limit."""
        recorder = subprocess.Popen(
            ["pacat", "--record", "-d", "page.monitor", "--format=s16le", "--rate=44100", "--channels=2"],
            env=self.env(), stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        wanted = int(seconds * 44100) * 4
        samples = b""
        deadline = time.time() + limit
        try:
            while len(samples) < wanted and time.time() < deadline:
                ready, _, _ = select.select([recorder.stdout], [], [], 0.1)
                if ready:
                    chunk = os.read(recorder.stdout.fileno(), wanted - len(samples))
                    if not chunk:
                        break
                    samples += chunk
        finally:
            end_process(recorder)
            recorder.stdout.close()
        values = array.array("h", samples[:len(samples) // 2 * 2])
        if not values:
            return 0.0
        return math.sqrt(sum((v / 32768.0) ** 2 for v in values) / len(values))

    def close(self):
        end_process(self.process)
        self.log.close()
        shutil.rmtree(self.folder, ignore_errors=True)


class BusyLoad:
    """Processes that keep a core busy each, as other programs would."""

    def __init__(self, count=2):
        self.processes = [subprocess.Popen(["/usr/bin/python3", "-c", "while True: pass"])
                          for _ in range(count)]

    def close(self):
        for process in self.processes:
            if process.poll() is None:
                process.send_signal(signal.SIGKILL)
                process.wait()
