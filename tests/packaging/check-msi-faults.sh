#!/usr/bin/env bash
# Shows that check-msi.sh catches the faults it is there for: each case below
# changes one table of a copy of a good package (msibuild) and expects
# check-msi.sh to fail with the given text in its report. The tables suffice
# to see each fault, so nothing is installed.
#
#   check-msi-faults.sh GOOD.msi VERSION
set -euo pipefail

good=$1
version=$2
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/packaging/faults_lib.sh
source "$here/faults_lib.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# name | SQL run on the copy | expected text
cases=(
  "missing-file|DELETE FROM \`File\` WHERE \`File\` = 'help.html'|the File table holds"
  "missing-manifest|DELETE FROM \`File\` WHERE \`File\` = 'VozivurOzurora.exe.manifest'|the File table holds"
  "plain-manifest|UPDATE \`File\` SET \`Attributes\` = 512 WHERE \`File\` = 'VozivurOzurora.exe.manifest'|the files' attributes are"
  "wrong-version|UPDATE \`Property\` SET \`Value\` = '1.1.0.2' WHERE \`Property\` = 'ProductVersion'|Property ProductVersion is '1.1.0.2'"
  "other-upgrade-code|UPDATE \`Property\` SET \`Value\` = '{00000000-0000-0000-0000-000000000001}' WHERE \`Property\` = 'UpgradeCode'|Property UpgradeCode is"
  "per-user|DELETE FROM \`Property\` WHERE \`Property\` = 'ALLUSERS'|Property ALLUSERS is ''"
  "no-downgrade-rule|DELETE FROM \`Upgrade\` WHERE \`ActionProperty\` = 'WIX_DOWNGRADE_DETECTED'|no Upgrade row detects a version above"
  "no-downgrade-message|DELETE FROM \`LaunchCondition\`|no launch condition refuses a downgrade"
  "no-shortcut|DELETE FROM \`Shortcut\`|the Shortcut table is not one Start-menu shortcut"
  "shortcut-without-icon|UPDATE \`Shortcut\` SET \`Icon_\` = '' WHERE \`Shortcut\` = 'StartMenuShortcut'|the Shortcut table is not one Start-menu shortcut"
  "extra-registry-value|INSERT INTO \`Registry\` (\`Registry\`, \`Root\`, \`Key\`, \`Name\`, \`Value\`, \`Component_\`) VALUES ('stray', 1, 'Software\\\\Didezuv Zephrix', 'Installed', '1', 'Window')|the Registry table holds"
  "no-help-link|DELETE FROM \`CustomAction\` WHERE \`Action\` = 'SetHelpLink'|no custom action sets ARPHELPLINK"
)

export ZEPHRIX_CHECK_MSI_WINE=0
failures=0
for case in "${cases[@]}"; do
  IFS='|' read -r name query expected <<<"$case"
  mkdir "$work/$name"
  bad=$work/$name/$(basename "$good")
  cp "$good" "$bad"
  if ! msibuild "$bad" -q "$query" >"$work/$name.msibuild" 2>&1; then
    echo "MISSED: $name: msibuild could not make the faulty package:"
    sed 's/^/    /' "$work/$name.msibuild"
    failures=$((failures + 1))
    continue
  fi
  expect_caught "$name" "$expected" "$here/check-msi.sh" "$bad" "$version"
done
[ "$failures" -eq 0 ]
