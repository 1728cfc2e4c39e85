# shellcheck shell=bash
# Sourced by the scripts that build a second time elsewhere: tree_copy FOLDER copies the files git
# knows (tracked, or new and not ignored), as they are in the work tree, into FOLDER: what a
# fresh clone would hold, with the changes not yet committed.
tree_copy() {
  mkdir -p "$1"
  git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' file; do [ -e "$file" ] && printf '%s\0' "$file"; done |
    tar --null -T - -c | tar -x -C "$1"
}
