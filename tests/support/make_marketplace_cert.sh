#!/bin/sh
# Makes a server certificate for the marketplaces' host names, signed by the authority that
# make_test_ca.sh made in the folder given (its ca.pem and ca.key):
#   marketplace.pem, marketplace.key
# The marketplace proxy of the tests answers https for these names with it.
set -eu
cd "$1"
cat > marketplace.cnf <<'CNF'
[server]
subjectAltName = DNS:item.taobao.com, DNS:*.taobao.com, DNS:detail.tmall.com, DNS:*.tmall.com, DNS:chaoshi.detail.tmall.com, DNS:detail.tmall.hk, DNS:*.tmall.hk, DNS:detail.1688.com, DNS:*.1688.com, DNS:img.alicdn.com, DNS:*.alicdn.com
basicConstraints = CA:FALSE
keyUsage = digitalSignature, keyEncipherment
extendedKeyUsage = serverAuth
CNF
openssl req -newkey rsa:2048 -nodes -subj "/CN=item.taobao.com" -keyout marketplace.key -out marketplace.csr 2>/dev/null
openssl x509 -req -in marketplace.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 \
  -extfile marketplace.cnf -extensions server -out marketplace.pem 2>/dev/null
rm -f marketplace.csr marketplace.cnf ca.srl
