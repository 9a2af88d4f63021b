#!/usr/bin/env bash
# Runs the README's Ansible task twice on a throwaway profile: the first run
# writes user.js and reports changed, the second finds nothing to change.
set -euo pipefail
zephrix=$1
playbook=$(dirname "$0")/optimize.yml
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/profile"
# Ansible keeps its own files inside the throwaway folder.
export HOME=$work ANSIBLE_HOME=$work/ansible ANSIBLE_LOCAL_TEMP=$work/ansible/tmp \
  ANSIBLE_REMOTE_TEMP=$work/ansible/tmp ANSIBLE_NOCOLOR=1 ANSIBLE_RETRY_FILES_ENABLED=0
run() {
  ansible-playbook -i localhost, "$playbook" \
    -e "zephrix=$zephrix" -e "didezuv_profile=$work/profile" 2>&1
}

first=$(run) || { echo "$first"; echo "FAIL: the first run failed"; exit 1; }
grep -Eq 'localhost +: ok=1 +changed=1 ' <<<"$first" || { echo "$first"; echo "FAIL: the first run did not report changed"; exit 1; }
grep -q 'didezuv.zephrix.speedmode", 1);' "$work/profile/user.js" || { echo "FAIL: user.js was not written"; exit 1; }
before=$(stat -c %Y.%s "$work/profile/user.js")
# A second later a rewrite would show in the modification time.
sleep 1
second=$(run) || { echo "$second"; echo "FAIL: the second run failed"; exit 1; }
grep -Eq 'localhost +: ok=1 +changed=0 ' <<<"$second" || { echo "$second"; echo "FAIL: the second run reported changed"; exit 1; }
[ "$(stat -c %Y.%s "$work/profile/user.js")" = "$before" ] || { echo "FAIL: the second run rewrote user.js"; exit 1; }
echo "changed, then not changed"
