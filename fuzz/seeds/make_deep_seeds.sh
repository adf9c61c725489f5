#!/usr/bin/env bash
# Writes the deepest and longest seeds, too big to keep in the repository,
# to build-fuzz/deep-seeds/<target>: JSON nested 100,000 levels, unfinished
# nesting, a pattern of 100,000 nested groups, strings of half a megabyte,
# and documents with very long lines and many lines, nested expressions,
# statements and conditional directives, and engine filter texts nested or
# chained 100,000 deep. Pass that folder to
# statements and conditional directives, and table definitions with
# 100,000 fields or megabyte-long texts. Pass that folder to
# the fuzzer after the seed folder, with -max_len=1000000.
set -euo pipefail
out="$(dirname "$0")/../../build-fuzz/deep-seeds"
mkdir -p "$out/fuzz_jsonrpc" "$out/fuzz_working_files" "$out/fuzz_macro"
cd "$out"

repeat() { head -c "$2" /dev/zero | tr '\0' "$1"; }
frame() { local body; body=$(cat); printf 'Content-Length: %d\r\n\r\n%s' "${#body}" "$body"; }

j=fuzz_jsonrpc
{ printf '{"jsonrpc":"2.0","id":1,"method":"shutdown","params":'; repeat '[' 100000; repeat ']' 100000; printf '}'; } \
  | LC_ALL=C frame > $j/deep_array_100000
{ for _ in $(seq 100000); do printf '{"a":'; done; printf 1; repeat '}' 100000; } | LC_ALL=C frame > $j/deep_object_100000
repeat '[' 300000 | LC_ALL=C frame > $j/unfinished_300000
{ printf '{"jsonrpc":"2.0","id":1,"method":"initialize","params":{"initializationOptions":{"highlight":{"blacklist":["';
  repeat '(' 100000; repeat ')' 100000; printf '"]}}}}'; } | LC_ALL=C frame > $j/deep_pattern_100000
{ printf '{"uri":"file:///'; repeat 'a' 500000; printf '","password":"'; repeat 'p' 1000; printf '"}'; } \
  | LC_ALL=C frame > $j/long_string
{ printf '{"uri":"'; head -c 300000 /dev/zero | tr '\0' '\377'; printf '"}'; } | LC_ALL=C frame > $j/long_invalid_utf8

w=fuzz_working_files
{ printf '\0\1\0\2\177'; repeat '(' 200000; printf '\1f'; repeat '(' 200000; } > $w/long_nested_line
{ printf '\3\0\5\0\177'; for _ in $(seq 50000); do printf 'x\n'; done; printf '\1'; for _ in $(seq 50000); do printf 'y\n'; done; } \
  > $w/many_lines
{ printf '\0\0\0\0\1'; head -c 300000 /dev/zero | tr '\0' '\200'; } > $w/long_invalid_utf8

c=fuzz_compile
mkdir -p "$c"
{ printf 'x := '; repeat '(' 100000; printf 1; repeat ')' 100000; printf '\n'; } > $c/deep_parens_100000
{ for _ in $(seq 100000); do printf 'IF a\n'; done; for _ in $(seq 100000); do printf 'ENDIF\n'; done; } > $c/deep_if_100000
{ printf 'x := {'; repeat '{' 100000; printf '\n'; } > $c/unfinished_braces_100000
{ printf 'x := "'; repeat 'a' 500000; printf '"\n'; } > $c/long_string
{ printf 'LOCAL a AS integer, e AS double\nx := a'; for _ in $(seq 50000); do printf ' + a * e'; done; printf '\n'; } > $c/typed_long_sum
{ printf 'LOCAL c AS character\n'; for _ in $(seq 10000); do printf 'c := c * 2 - NIL\n'; done; } > $c/typed_many_errors
{ for _ in $(seq 50000); do printf 'x := 1\r'; done; } > $c/many_cr_lines
{ printf 'x := '; for _ in $(seq 100000); do printf '{"a": '; done; printf 1; repeat '}' 100000; printf '\n'; } > $c/deep_json_100000
{ printf 'x := '; for _ in $(seq 100000); do printf '{"a": 1, "b": '; done; printf '\n'; } > $c/unfinished_json_100000
{ for _ in $(seq 20000); do printf '@annotation A\n  p AS numeric DEFAULT 1\n@end\n@A(p = 2)\n'; done; printf 'FUNCTION F()\nRETURN 1\n'; } > $c/many_annotations
{ printf '20.3.0.'; repeat '9' 100000; printf '_beta - '; repeat '7' 1000; } > $c/long_client_version
{ printf 'x := o'; for _ in $(seq 100000); do printf ':a'; done; printf '\n'; } > $c/deep_member_chain_100000
{ printf 'x := o'; for _ in $(seq 50000); do printf ':m('; done; repeat ')' 50000; printf '\n'; } > $c/deep_method_calls_50000
{ printf '_ObjNewClass(Big, )\n'; for i in $(seq 5000); do printf '_ObjClassData(d%d, , , )\nMETHOD m%d()\n' "$i" "$i"; done;
  printf '_ObjEndClass()\n'; } > $c/many_members_5000

p=fuzz_patch_reader
mkdir -p "$p"
python3 - "$p" <<'PY'
import struct, sys, zlib
out = sys.argv[1]
def text(s): return s.encode('latin-1') + b'\0'
def i32(v): return struct.pack('<i', v)
def record(name, plain, binary=1, packed=None):
    body = i32(0) + text('') + i32(0) + text('') + i32(0) + text(name) + struct.pack('<d', 45000)
    body += i32(0) + i32(binary) + i32(0) + i32(0) + i32(len(plain))
    data = plain if packed is None else packed
    return body + i32(0 if packed is None else len(packed)) + i32(len(data)) + data
def write(name, after_header):
    # 'H' and bit 0 of the second byte: the reader's header and a delete count 0 come first.
    open(f'{out}/{name}', 'wb').write(b'H\x01' + after_header)
big = bytes(1000000)
write('packed_1mb_zeros', i32(1) + record('Z.BMP', big, packed=zlib.compress(big, 9)))
write('plain_500k', i32(1) + record('P.BMP', b'p' * 500000))
write('many_records', i32(100000) + b''.join(record('R%d' % i, b'x') for i in range(20000)))
write('deep_program_100000', i32(1) + record('D.PRG', b'\x01' * 100000, binary=0))
write('deep_program_bytes', i32(1) + record('E.PRG', bytes([0x6a, 1, 0, 0, 0]) * 50000, binary=0))
open(f'{out}/many_deletes', 'wb').write(b'H\x00' + i32(100000) + b''.join(text('N%d' % i) for i in range(100000)) + i32(0))
PY

m=fuzz_macro
{ repeat '(' 100000; printf 1; repeat ')' 100000; } > $m/deep_parens_100000
repeat '(' 300000 > $m/unfinished_300000
{ for _ in $(seq 20000); do printf '1+'; done; printf 1; } > $m/long_sum_20000

l=fuzz_lint
mkdir -p "$l"
{ printf 'FUNCTION Main()\nx := '; repeat '(' 100000; printf 1; repeat ')' 100000; printf '\nRETURN x\n'; } > $l/deep_parens_100000
{ printf 'FUNCTION Main()\n'; for _ in $(seq 100000); do printf 'IF a\n'; done; for _ in $(seq 100000); do printf 'ENDIF\n'; done; } \
  > $l/deep_if_100000
{ for _ in $(seq 100000); do printf '#ifdef PIRSK\n'; done; printf 'x := 1\n'; for _ in $(seq 100000); do printf '#endif\n'; done; } \
  > $l/deep_ifdef_100000
{ printf 'FUNCTION Main()\nx := "'; repeat 'a' 1000000; printf '"\nRETURN x\n'; } > $l/long_line
{ printf 'FUNCTION Main()\n'; for i in $(seq 50000); do printf 'x := %d\n' "$i"; done; printf 'RETURN x\n'; } > $l/many_lines
{ printf 'FUNCTION Main()\nx := "'; head -c 300000 /dev/zero | tr '\0' '\377'; printf '"\n'; } > $l/long_invalid_bytes

# Certificate and key parsing: ASN.1 nested 100,000 levels inside PEM
# blocks, a run of unfinished blocks, one huge base64 line.
k=fuzz_certificates
mkdir -p "$k"
python3 - "$k" <<'PY'
import base64, sys
out = sys.argv[1]
def pem(label, der):
    body = base64.encodebytes(der).decode()
    return ("-----BEGIN %s-----\n%s-----END %s-----\n" % (label, body, label)).encode()
nested = b"\x30\x80" * 100000 + b"\x00\x00" * 100000
for label, name in (("CERTIFICATE", "deep_certificate"), ("PRIVATE KEY", "deep_key"),
                    ("DH PARAMETERS", "deep_dh"), ("RSA PUBLIC KEY", "deep_rsa_public"), ("PUBLIC KEY", "deep_public")):
    open("%s/%s_100000" % (out, name), "wb").write(pem(label, nested))
open(out + "/unfinished_blocks", "wb").write(b"-----BEGIN CERTIFICATE-----\n" * 30000)
open(out + "/long_base64_line", "wb").write(b"-----BEGIN CERTIFICATE-----\n" + b"QUFB" * 200000 + b"\n-----END CERTIFICATE-----\n")
PY
f=fuzz_ctree_filter
mkdir -p "$f"
{ repeat '(' 100000; printf 'QTY>0'; repeat ')' 100000; } > $f/deep_parens_100000
{ repeat '!' 100000; printf 'QTY'; } > $f/deep_not_100000
{ printf 'QTY'; for _ in $(seq 100000); do printf '+1'; done; printf '>0'; } > $f/long_sum_100000
{ printf 'strncmp(NAME,"'; repeat 'a' 500000; printf '",3)==0'; } > $f/long_literal
repeat '(' 300000 > $f/unfinished_300000
# Table definitions: 100,000 fields (the count is 0x186A0), one field with a
# megabyte-long name, a megabyte without the name's NUL, and the same
# fields announced with a count of 2^31 - 1.
t=fuzz_dictionary
mkdir -p "$t"
field() { printf 'A\0\0\0\1\0\0\0\1\0\0\0\4\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0'; }
{ printf 'T\0\0T\0\0\0\240\206\1\0'; for _ in $(seq 100000); do field; done; printf '\0\0\0\0\0\0\0\0\0'; } \
  > $t/many_fields_100000
{ printf 'T\0\0T\0\0\0\1\0\0\0'; repeat 'a' 1000000; printf '\0\0\0\1\0\0\0\1\0\0\0\4\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0';
  printf '\0\0\0\0\0\0\0\0\0'; } > $t/long_name
{ printf 'T\0\0T\0\0\0\1\0\0\0'; repeat 'a' 1000000; } > $t/unended_name
{ printf 'T\0\0T\0\0\0\377\377\377\177'; for _ in $(seq 100000); do field; done; } > $t/lying_count
# Mail message texts (fuzz_mail_load, fuzz_mime_decode): parts nested 100,000
# levels deep (related, mixed), 100,000 parts and alternatives side by side,
# a boundary of 200 characters, blocks that begin and never end, one huge
# header line, long encoded content and names, and binary junk.
for t in fuzz_mail_load fuzz_mime_decode; do
  mkdir -p "$t"
  python3 - "$t" <<'PY'
import os, random, sys
out = sys.argv[1]
def write(name, text):
    open(f'{out}/{name}', 'wb').write(text if isinstance(text, bytes) else text.encode('latin-1'))
head = 'To: a\r\nFrom: b\r\nSubject: s\r\n'
def nested(kind, levels):
    opening, closing = [], []
    for i in range(levels):
        b = format(i, 'x')
        opening.append(f'Content-Type: multipart/{kind}; boundary="{b}"\r\n\r\n--{b}\r\n')
        closing.append(f'\r\n--{b}--')
    return head + ''.join(opening) + 'Content-Type: text/plain\r\n\r\ninner' + ''.join(reversed(closing)) + '\r\n'
write('deep_related_100000', nested('related', 100000))
write('deep_mixed_100000', nested('mixed', 100000))
# One delimiter deep inside names another level: many short searches over big parts.
write('deep_related_broken', nested('related', 100000).replace('\r\n--11262\r\n', '\r\n--05631\r\n', 1))
write('wide_mixed_100000', head + 'Content-Type: multipart/mixed; boundary=w\r\n\r\n' + '--w\r\n\r\nx\r\n' * 100000 + '--w--\r\n')
write('wide_alternative_100000', head + 'Content-Type: multipart/mixed; boundary=w\r\n\r\n--w\r\n'
      'Content-Type: multipart/alternative; boundary=a\r\n\r\n' + '--a\r\n\r\ny\r\n' * 100000 + '--a--\r\n--w--\r\n')
long_b = 'b' * 200
write('boundary_200', head + f'Content-Type: multipart/mixed; boundary="{long_b}"\r\n\r\n--{long_b}\r\n\r\nx\r\n--{long_b}--\r\n')
write('begin_without_end', head + '\r\nbody\r\nbegin 644 f\r\nM' + 'x' * 60 + '\r\n' * 1000)
write('many_begins', head + '\r\nbegin 644 f\r\n' + 'begin ' * 100000 + '\r\nend\r\n')
write('huge_header_line', 'X-Huge: ' + 'h' * 1000000 + '\r\n' + head + '\r\nbody')
write('long_base64', head + 'Content-Type: application/x; name=x\r\nContent-Transfer-Encoding: base64\r\n\r\n'
      + ('QUJD' * 19 + '\r\n') * 10000)
write('long_quoted', head + 'Content-Type: text/plain\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n'
      + '=41=\r\n' * 100000)
write('long_encoded_name', head + 'Content-Type: multipart/mixed; boundary=w\r\n\r\n--w\r\nContent-Type: image/x; name="'
      + '=3D' * 300000 + '"\r\n\r\nx\r\n--w--\r\n')
random.seed(1)
write('binary_junk', bytes(random.getrandbits(8) for _ in range(1000000)))
PY
done
