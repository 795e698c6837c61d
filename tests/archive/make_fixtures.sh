#!/usr/bin/env bash
# Prepares what the archive library tests read, before they run under Wine:
#   payload/   a small tree (folders, an empty folder, spaces, non-ASCII)
#   7zz/       archives of payload/ made by Linux 7zz, one per format, one
#              with encrypted names, one with a 64 MiB dictionary
#   hostile/   archives whose item names try to leave the destination, and
#              one whose single item has a 1 MiB name
#   plain.txt  a file that is no archive
#   linked/    a destination holding folder links to linked/outside
# and empties out/ (archives the tests make, checked by check_outputs.sh)
# and engine/ (where the library places 7z.dll).
set -euo pipefail
dir=${1:?usage: make_fixtures.sh FOLDER}
rm -rf "$dir"
mkdir -p "$dir"/{payload,7zz,hostile,out,engine,work}
cd "$dir"

# --- payload -----------------------------------------------------------------
mkdir -p payload/sub/deeper payload/empty
printf 'top level file\n' > payload/top.txt
printf 'inner file\n' > payload/sub/inner.txt
python3 -c 'import sys; sys.stdout.buffer.write(bytes(range(256)) * 300)' > payload/sub/deeper/deep.bin
printf 'spaced\n' > "payload/name with space.txt"
printf 'unicode\n' > "payload/ünïcödé.txt"
touch -d '2021-06-15 12:34:56 UTC' payload/top.txt

# --- archives made by 7zz --------------------------------------------------------
(cd payload && 7zz a -bd -bso0 ../7zz/payload.7z . &&
  7zz a -bd -bso0 -pSecret123 -mhe=on ../7zz/payload_he.7z . &&
  7zz a -bd -bso0 -pSecret123 -mhe=off ../7zz/payload_enc.7z . &&
  7zz a -bd -bso0 -tzip ../7zz/payload.zip . &&
  7zz a -bd -bso0 -ttar ../7zz/payload.tar . &&
  7zz a -bd -bso0 -twim ../7zz/payload.wim . &&
  7zz a -bd -bso0 -tgzip ../7zz/top.txt.gz top.txt &&
  7zz a -bd -bso0 -txz ../7zz/top.txt.xz top.txt &&
  7zz a -bd -bso0 -tbzip2 ../7zz/top.txt.bz2 top.txt)
# A 64 MiB dictionary survives only with more data than half of it.
head -c 70000000 /dev/zero > zeros.bin
7zz a -bd -bso0 -m0=LZMA2:d=64m -mmt=1 7zz/dict64.7z zeros.bin
rm zeros.bin
# A damaged copy: one byte of the packed data flipped.
cp 7zz/payload.7z 7zz/damaged.7z
python3 - 7zz/damaged.7z <<'PY'
import sys
p = sys.argv[1]
b = bytearray(open(p, 'rb').read())
b[40] ^= 0xFF
open(p, 'wb').write(b)
PY
printf 'this is not an archive\n' > plain.txt

# --- a destination with folder links to outside it ----------------------------
# Wine shows a Unix symbolic link to a folder as a folder reparse point, as
# Windows shows a junction or a directory symbolic link.
mkdir -p linked/dest/inner linked/outside
ln -s ../outside linked/dest/escape
ln -s ../../outside linked/dest/inner/escape

# --- hostile archives ------------------------------------------------------------
python3 - hostile <<'PY'
import io, sys, tarfile, zipfile, os
out = sys.argv[1]

def zip_with(name, names):
    with zipfile.ZipFile(os.path.join(out, name), 'w') as z:
        z.writestr('good.txt', 'harmless\n')   # a safe item first: nothing at all may be written
        for n in names:
            info = zipfile.ZipInfo(n)
            z.writestr(info, 'evil\n')

zip_with('dotdot.zip', ['../evil.txt'])
zip_with('dotdot_deep.zip', ['sub/../../evil.txt'])
zip_with('dotdot_backslash.zip', ['..\\evil.txt'])
zip_with('absolute.zip', ['/evil_absolute.txt'])
zip_with('drive.zip', ['C:\\evil_drive.txt'])
zip_with('drive_relative.zip', ['C:evil_drive_relative.txt'])
zip_with('unc.zip', ['\\\\server\\share\\evil.txt'])
zip_with('long_prefix.zip', ['\\\\?\\C:\\evil_long.txt'])
zip_with('stream.zip', ['good.txt:evil_stream'])
zip_with('device_con.zip', ['CON'])
zip_with('device_nul_ext.zip', ['sub/nul.txt'])
zip_with('device_com1.zip', ['COM1.log'])
zip_with('device_lpt.zip', ['lpt9'])
zip_with('device_aux.zip', ['AUX .txt'])
zip_with('dots.zip', ['.../evil.txt'])
zip_with('dot_space.zip', ['.. /evil.txt'])
# Written through a folder link that already sits in the destination (linked/).
zip_with('through_link.zip', ['escape/evil.txt'])
zip_with('through_link_deep.zip', ['inner/escape/evil.txt'])

def tar_with(name, members):
    with tarfile.open(os.path.join(out, name), 'w', format=tarfile.GNU_FORMAT) as t:
        data = b'harmless\n'
        info = tarfile.TarInfo('good.txt'); info.size = len(data)
        t.addfile(info, io.BytesIO(data))
        for m in members:
            t.addfile(*m)

def link(name, target):
    info = tarfile.TarInfo(name); info.type = tarfile.SYMTYPE; info.linkname = target
    return (info,)

def regular(name):
    data = b'evil\n'
    info = tarfile.TarInfo(name); info.size = len(data)
    return (info, io.BytesIO(data))

tar_with('absolute.tar', [regular('/tmp/evil_tar_absolute.txt')])
tar_with('dotdot.tar', [regular('../evil_tar.txt')])
# A link item that points out, then a file "through" it.
tar_with('symlink_escape.tar', [link('escape', '../sentinel'), regular('escape/evil_through_link.txt')])
tar_with('symlink_absolute.tar', [link('rooted', '/tmp'), regular('rooted/evil_rooted.txt')])
# A link alone: harmless as long as it is never made a link.
tar_with('symlink_only.tar', [link('escape', '../sentinel')])

# One item whose name (in a pax header) is 1 MiB long: as UTF-16 text it
# takes twice that, which a memory limit can refuse while the archive itself
# still opens.
with tarfile.open(os.path.join(out, 'long_name.tar'), 'w', format=tarfile.PAX_FORMAT) as t:
    data = b'named at length\n'
    info = tarfile.TarInfo('n' * (1 << 20)); info.size = len(data)
    t.addfile(info, io.BytesIO(data))
PY
# 7zz itself keeps a ".." path with -spf.
(mkdir -p spf/inner && cd spf/inner && printf 'evil\n' > ../outside.txt &&
  7zz a -bd -bso0 -spf ../../hostile/spf_dotdot.7z ../outside.txt) >/dev/null
rm -rf spf
echo "fixtures ready in $dir"
