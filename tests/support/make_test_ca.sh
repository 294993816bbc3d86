#!/bin/sh
# Makes a certificate authority for the tests and the benchmark, and a server certificate for
# 127.0.0.1 and localhost signed by it, in the folder given:
#   ca.pem              the authority's certificate: trusted only by the processes told to use it
#   server.pem, server.key   the server's certificate and key
#   untrusted.pem, untrusted.key   a self-signed certificate for the same names, which nobody trusts
set -eu
out=$1
mkdir -p "$out"
cd "$out"
cat > names.cnf <<'CNF'
[server]
subjectAltName = IP:127.0.0.1, DNS:localhost
basicConstraints = CA:FALSE
keyUsage = digitalSignature, keyEncipherment
extendedKeyUsage = serverAuth
CNF
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=dudeda test authority" \
  -keyout ca.key -out ca.pem -addext "basicConstraints=critical,CA:TRUE" \
  -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null
openssl req -newkey rsa:2048 -nodes -subj "/CN=127.0.0.1" -keyout server.key -out server.csr 2>/dev/null
openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 \
  -extfile names.cnf -extensions server -out server.pem 2>/dev/null
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=127.0.0.1" -keyout untrusted.key -out untrusted.pem \
  -addext "subjectAltName=IP:127.0.0.1,DNS:localhost" 2>/dev/null
rm -f server.csr names.cnf ca.srl
