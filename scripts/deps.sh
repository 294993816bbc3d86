# Installs the Debian packages that building and testing need, when they are missing.
# Sourced by scripts/run and scripts/test. The tests start the program, so they need the run packages too.
dudeda_install_missing() {
  local missing=()
  local pkg
  for pkg in "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
}

DUDEDA_BUILD_PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-webengine-dev qt6-webengine-dev-tools
  libqt6webenginecore6-bin libgl-dev libcurl4-openssl-dev libpsl-dev
)
DUDEDA_RUN_PACKAGES=(libcurl4 ca-certificates libpsl5 fonts-noto-cjk fonts-dejavu-core qt6-gtk-platformtheme qt6-translations-l10n qt6-image-formats-plugins)
DUDEDA_TEST_PACKAGES=(libcpp-httplib-dev libssl-dev openssl nodejs xvfb xauth fonts-noto-cjk fonts-dejavu-core curl qt6-image-formats-plugins)
# scripts/package (CPack's DEB generator runs dpkg-shlibdeps) and the test that installs the .deb into a clean
# Debian 12 root and validates its desktop entry and metainfo there and in the install tree.
# CPack's DEB generator asks `file` which installed files are programs before it runs dpkg-shlibdeps.
DUDEDA_PACKAGE_PACKAGES=(dpkg-dev file)
DUDEDA_TEST_PACKAGES+=(dpkg-dev file debootstrap desktop-file-utils appstream)
