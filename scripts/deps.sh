# Sourced by scripts/run and scripts/test: installs the Debian packages the build
# needs, but only when a check shows one of them missing.
lumenra_packages=(qt6-base-dev qt6-l10n-tools qt6-translations-l10n googletest libgtest-dev cmake ninja-build g++ fonts-wqy-zenhei)

lumenra_ensure_packages() {
    if ! command -v dpkg-query >/dev/null 2>&1 || ! command -v apt-get >/dev/null 2>&1; then
        echo "Not a Debian-based system: install ${lumenra_packages[*]} (or their equivalents) yourself." >&2
        return 0
    fi
    local missing=() p
    for p in "${lumenra_packages[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$p")
        fi
    done
    if ((${#missing[@]} == 0)); then
        return 0
    fi
    echo "Installing missing packages: ${missing[*]}"
    local sudo=()
    if [[ $(id -u) -ne 0 ]]; then
        sudo=(sudo)
    fi
    "${sudo[@]}" apt-get update
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
}
