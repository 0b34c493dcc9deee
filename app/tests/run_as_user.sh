#!/usr/bin/env bash
# run_as_user.sh COMMAND...: runs COMMAND as the unprivileged user "nobody", with a home
# folder of its own that is removed afterwards, so that a test sees the program as an
# ordinary operator runs it. Run by anyone but root, COMMAND runs as that user.
set -euo pipefail
if [[ $(id -u) -ne 0 ]]; then exec "$@"; fi
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
chown nobody:nogroup "$home"
setpriv --reuid=nobody --regid=nogroup --clear-groups \
  env HOME="$home" USER=nobody LOGNAME=nobody "$@"
