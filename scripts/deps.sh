# shellcheck shell=bash
# Sourced by the other scripts: makes sure Debian packages are installed.
#   need_packages PACKAGE... [--optional PACKAGE...]
# As root it installs every one that is missing, waiting up to 10 minutes for another apt that
# holds the package locks (a desktop's automatic updates). Otherwise, when a package before
# --optional is missing, it prints the one command that installs every missing package and
# stops; when only optional ones are missing, it names them and goes on.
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
    local wait=600
    echo "Installing ${all[*]} (should another apt, such as a desktop's automatic updates," \
      "hold the package locks, this waits for it up to $wait s)" >&2
    export DEBIAN_FRONTEND=noninteractive
    apt_get_waiting "$wait" update -qq &&
      apt_get_waiting "$wait" -o DPkg::Lock::Timeout="$wait" install -y -qq "${all[@]}" >/dev/null
  elif [ ${#missing[@]} -gt 0 ]; then
    echo "Missing Debian packages. Run this, then run this script again:" >&2
    echo "  sudo apt-get install -y ${all[*]}" >&2
    exit 1
  else
    echo "Going on without the optional Debian packages ${optional[*]}" \
      "(sudo apt-get install -y ${optional[*]} to have them)" >&2
  fi
}

# apt_get_waiting SECONDS ARGUMENT...: apt-get ARGUMENT..., tried again every 5 seconds, for up
# to SECONDS in all, while another apt holds one of its locks. DPkg::Lock::Timeout has apt-get
# wait for dpkg's lock itself, but apt-get update (apt 2.6) never waits for the package lists'
# lock, nor apt-get install for the downloaded packages' one. Messages are in English so that a
# lock can be told from other failures, and are shown when apt-get is done.
apt_get_waiting() {
  local seconds=$1 start=$SECONDS told=no status errors
  shift
  for (( ; ; )); do
    status=0
    { errors=$(LC_ALL=C apt-get "$@" 2>&1 >&3 3>&-); } 3>&1 || status=$?
    if [ "$status" -eq 0 ] || ! grep -q 'Could not get lock' <<<"$errors" ||
      ((SECONDS - start >= seconds)); then
      [ -z "$errors" ] || printf '%s\n' "$errors" >&2
      return "$status"
    fi
    if [ "$told" = no ]; then
      echo "Waiting for another apt: $(grep -m 1 -o 'Could not get lock.*' <<<"$errors")" >&2
      told=yes
    fi
    sleep 5
  done
}
