# shellcheck shell=bash
# Sourced by the other scripts: makes sure Debian packages are installed.
#   need_packages PACKAGE... [--optional PACKAGE...]
# As root it installs every one that is missing. Otherwise, when a package before --optional is
# missing, it prints the one command that installs every missing package and stops; when only
# optional ones are missing, it names them and goes on.
need_packages() {
  local missing=() optional=() package
  local wanted=missing
  for package in "$@"; do
    if [ "$package" = --optional ]; then
      wanted=optional
      continue
    fi
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' && continue
    if [ "$wanted" = missing ]; then missing+=("$package"); else optional+=("$package"); fi
  done
  local all=("${missing[@]}" "${optional[@]}")
  [ ${#all[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing ${all[*]}" >&2
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq && apt-get install -y -qq "${all[@]}" >/dev/null
  elif [ ${#missing[@]} -gt 0 ]; then
    echo "Missing Debian packages. Run this, then run this script again:" >&2
    echo "  sudo apt-get install -y ${all[*]}" >&2
    exit 1
  else
    echo "Going on without the optional Debian packages ${optional[*]}" \
      "(sudo apt-get install -y ${optional[*]} to have them)" >&2
  fi
}
