"""The request loop that the drivers over a WebSocket share (DevTools to
Chromium, WebDriver BiDi to Firefox): a command sent with a fresh id, every
event that arrives meanwhile kept, the answer returned or its error raised;
events received for a while; and, for every driver, waiting until a page
expression is true. Each driver says how its protocol tells an error and an
event."""

import json
import os
import time

import websocket


def wait_for_port_file(process, path, seconds, refusal):
    """Waits until the browser has written its port file (not empty);
    raises RuntimeError(refusal) when the browser ends or the time runs out."""
    deadline = time.time() + seconds
    while not os.path.exists(path) or os.path.getsize(path) == 0:
        if time.time() > deadline or process.poll() is not None:
            raise RuntimeError(refusal)
        time.sleep(0.05)
    return deadline


def call(driver, browser, method, params, timeout, error_of, is_event):
    """Sends method with params on driver.socket and returns the answer's
    result; driver._note keeps the events that come first."""
    driver.next_id += 1
    request_id = driver.next_id
    driver.socket.send(json.dumps({"id": request_id, "method": method, "params": params}))
    deadline = time.time() + timeout
    while True:
        driver.socket.settimeout(max(0.1, deadline - time.time()))
        try:
            message = json.loads(driver.socket.recv())
        except websocket.WebSocketTimeoutException:
            message = {}
        if message.get("id") == request_id:
            error = error_of(message)
            if error:
                raise RuntimeError("%s: %s" % (method, error))
            return message.get("result", {})
        if is_event(message):
            driver._note(message)
        if time.time() > deadline:
            raise TimeoutError("%s did not answer %s within %d s" % (browser, method, timeout))


def pump(driver, seconds, is_event):
    """Receives events for a while."""
    deadline = time.time() + seconds
    while time.time() < deadline:
        driver.socket.settimeout(max(0.05, deadline - time.time()))
        try:
            message = json.loads(driver.socket.recv())
        except websocket.WebSocketTimeoutException:
            break
        if is_event(message):
            driver._note(message)


def wait_for(driver, expression, timeout=60, interval=0.05):
    """Waits until the expression is true in the page; False on timeout."""
    deadline = time.time() + timeout
    while time.time() < deadline:
        if driver.evaluate(expression):
            return True
        driver.pump(interval)
    return False
