#!/usr/bin/python3
"""The strong container (format 2) against a second implementation of its document, written
here from the layout with Debian's python3-cryptography and python3-argon2: it reads the
containers zlv writes and writes containers zlv must read, names in several scripts included,
and damages one to see zlv refuse it. Exit 77 (skipped) when the modules are missing."""
import json
import os
import struct
import subprocess
import sys
import tempfile

try:
    from argon2.low_level import Type, hash_secret_raw
    from cryptography.exceptions import InvalidTag
    from cryptography.hazmat.primitives import hashes
    from cryptography.hazmat.primitives.ciphers.aead import AESGCM
    from cryptography.hazmat.primitives.kdf.hkdf import HKDF
except ImportError as missing:
    print(f"skipped: {missing}")
    sys.exit(77)

ZLV = os.environ["ZLV"]
PASSWORD = "pässwörd 密码 🔑"
COST = (1, 64, 2)  # t, m (KiB), p: quick, within the limits
CHUNK = 65536
NAMES = ["plain latin.txt", "影片 第一集.mkv", "ملف سري.mp4", "🎬 clip 🎞.avi"]
SIZES = [0, 1, 65535, 65536, 65537, 200000]


def fail(message):
    print("FAIL:", message)
    sys.exit(1)


def hkdf(ikm, salt, info):
    return HKDF(algorithm=hashes.SHA256(), length=32, salt=salt, info=info).derive(ikm)


def chunk_nonce(index, final):
    return struct.pack("<Q", index) + b"\0\0\0" + (b"\1" if final else b"\0")


def password_key(password, salt, t, m, p):
    return hash_secret_raw(password.encode("utf-8"), salt, t, m, p, 32, Type.ID)


def read_container(data, password):
    """Returns (name, plain) or raises on any fault."""
    magic, shift, kdf, reserved, name_length = struct.unpack_from("<4sBBHI", data, 0)
    if magic != b"zlv\x02" or shift != 16 or kdf != 1 or reserved != 0 or name_length > 4096:
        raise ValueError("bad header")
    nonce = data[12:28]
    t, m, p = struct.unpack_from("<III", data, 28)
    if not (1 <= t <= 16 and 1 <= p <= 16 and 8 * p <= m <= 1048576):
        raise ValueError("cost beyond the limits")
    salt, wrap_nonce = data[40:56], data[56:68]
    key = AESGCM(password_key(password, salt, t, m, p)).decrypt(wrap_nonce, data[68:116], data[:68])
    name_key = hkdf(key, nonce, b"zelvor v2 name")
    data_key = hkdf(key, nonce, b"zelvor v2 data")
    name = AESGCM(name_key).decrypt(b"\0" * 12, data[116:132 + name_length], data[:28])
    region = data[132 + name_length:]
    stored = CHUNK + 16
    count = max(1, -(-len(region) // stored))
    last = len(region) - (count - 1) * stored
    if len(region) < 16 or last < 16 or (last == 16 and count > 1):
        raise ValueError("not a valid size")
    cipher, plain = AESGCM(data_key), bytearray()
    for i in range(count):
        piece = region[i * stored:(i + 1) * stored]
        plain += cipher.decrypt(chunk_nonce(i, i == count - 1), piece, None)
    return name.decode("utf-8"), bytes(plain)


def write_container(name, plain, password, cost=COST):
    t, m, p = cost
    key, nonce, salt, wrap_nonce = os.urandom(32), os.urandom(16), os.urandom(16), os.urandom(12)
    name_bytes = name.encode("utf-8")
    head = struct.pack("<4sBBHI", b"zlv\x02", 16, 1, 0, len(name_bytes)) + nonce + struct.pack("<III", t, m, p)
    head += salt + wrap_nonce
    head += AESGCM(password_key(password, salt, t, m, p)).encrypt(wrap_nonce, key, head)
    head += AESGCM(hkdf(key, nonce, b"zelvor v2 name")).encrypt(b"\0" * 12, name_bytes, head[:28])
    cipher = AESGCM(hkdf(key, nonce, b"zelvor v2 data"))
    count = max(1, -(-len(plain) // CHUNK))
    body = b"".join(cipher.encrypt(chunk_nonce(i, i == count - 1), plain[i * CHUNK:(i + 1) * CHUNK], None)
                    for i in range(count))
    return head + body


def zlv(*args, expect=0):
    run = subprocess.run([ZLV, *args], capture_output=True, env={**os.environ, "LANG": "C.UTF-8", "ZLV_LANGUAGE": "en"})
    if expect is not None and run.returncode != expect:
        fail(f"zlv {' '.join(args)}: exit {run.returncode}, {run.stderr.decode(errors='replace')}")
    return run


def main():
    with tempfile.TemporaryDirectory() as folder:
        password_file = os.path.join(folder, "pw")
        with open(password_file, "w", encoding="utf-8") as f:
            f.write(PASSWORD + "\n")
        cost = ",".join(map(str, COST))

        # zlv writes, this reads.
        plains = {}
        for index, (name, size) in enumerate(zip(NAMES * 2, SIZES)):
            path = os.path.join(folder, f"{index}-{name}")
            plains[path] = os.urandom(size)
            with open(path, "wb") as f:
                f.write(plains[path])
        zlv("encrypt", "--format", "2", "--cost", cost, "--password-file", password_file, "-q", *plains)
        salts = set()
        for path, plain in plains.items():
            with open(path + ".zlv", "rb") as f:
                data = f.read()
            salts.add(data[40:56])
            try:
                name, got = read_container(data, PASSWORD)
            except (InvalidTag, ValueError) as error:
                fail(f"{path}.zlv does not read here: {error!r}")
            if name != os.path.basename(path) or got != plain:
                fail(f"{path}.zlv holds {name!r} and {len(got)} bytes, not what was encrypted")
        if len(salts) != 1:
            fail("one run with one password should use one salt")

        # This writes, zlv reads: decrypt, check, info.
        out = os.path.join(folder, "out")
        os.mkdir(out)
        for index, (name, size) in enumerate(zip(NAMES * 2, SIZES)):
            plain = os.urandom(size)
            container = os.path.join(folder, f"py{index}.zlv")
            with open(container, "wb") as f:
                f.write(write_container(name, plain, PASSWORD))
            info = json.loads(zlv("info", "--json", container).stdout)
            if info["format"] != 2 or info["plain_size"] != size or not info["name_hidden"] or \
                    info["cost"] != {"t": COST[0], "m": COST[1], "p": COST[2]}:
                fail(f"info says {info}")
            zlv("check", "--password-file", password_file, container)
            zlv("decrypt", "--password-file", password_file, "-o", out, "--overwrite", "-q", container)
            with open(os.path.join(out, name), "rb") as f:
                if f.read() != plain:
                    fail(f"zlv decrypt of {name!r} gave other bytes")

        # A wrong password, and a damaged chunk: refused, no output left, the offset named.
        container = os.path.join(folder, "py4.zlv")
        wrong = os.path.join(folder, "wrong")
        with open(wrong, "w", encoding="utf-8") as f:
            f.write("not it\n")
        said = zlv("check", "--password-file", wrong, container, expect=1).stderr.decode()
        if "wrong password" not in said:
            fail(f"a wrong password is said as {said!r}")
        data = bytearray(write_container("victim.bin", os.urandom(150000), PASSWORD))
        data[132 + len(b"victim.bin") + CHUNK + 16 + 5] ^= 1  # in the second chunk
        damaged = os.path.join(folder, "damaged.zlv")
        with open(damaged, "wb") as f:
            f.write(data)
        before = set(os.listdir(out))
        said = zlv("decrypt", "--password-file", password_file, "-o", out, damaged, expect=1).stderr.decode()
        if "offset 65536" not in said:
            fail(f"the damaged container is reported as {said!r}")
        if set(os.listdir(out)) != before:
            fail(f"the damaged container left {set(os.listdir(out)) - before}")
    print("format 2 cross-check: ok")


if __name__ == "__main__":
    main()
