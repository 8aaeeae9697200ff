# Sourced by scripts/test-windows and scripts/check-windows-package: a fresh Wine
# prefix in a temporary folder and an Xvfb display of its own, both removed again by
# lumenra_wine_stop (which the callers run on exit).

lumenra_wine_scratch=
lumenra_xvfb_pid=

# Wine takes the ANSI code page and the file-name encoding from the locale, which must
# exist: zh_CN.UTF-8 gives code page 936, en_US.UTF-8 code page 1252.
lumenra_ensure_locales() {
    local loc sudo=()
    [[ $(id -u) -eq 0 ]] || sudo=(sudo)
    for loc in "$@"; do
        if ! locale -a 2>/dev/null | grep -qix "$loc.utf-\?8"; then
            "${sudo[@]}" localedef -i "$loc" -f UTF-8 "$loc.UTF-8"
        fi
    done
}

# lumenra_wine_start: creates the scratch folder, starts Xvfb and a persistent
# wineserver, and initialises the prefix. Exports DISPLAY, WINEPREFIX, WINEDEBUG and
# WINEDLLOVERRIDES (no Mono or Gecko installers).
lumenra_wine_start() {
    lumenra_wine_scratch=$(mktemp -d "${TMPDIR:-/tmp}/lumenra-wine.XXXXXX")
    # Xvfb picks a free display number and writes it to fd 3.
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp \
        3>"$lumenra_wine_scratch/display" 2>"$lumenra_wine_scratch/xvfb.log" &
    lumenra_xvfb_pid=$!
    local i
    for i in $(seq 100); do
        [[ -s $lumenra_wine_scratch/display ]] && break
        sleep 0.1
    done
    if [[ ! -s $lumenra_wine_scratch/display ]]; then
        cat "$lumenra_wine_scratch/xvfb.log" >&2
        echo "Xvfb did not start" >&2
        return 1
    fi
    export DISPLAY=":$(head -n1 "$lumenra_wine_scratch/display")"
    export WINEPREFIX=$lumenra_wine_scratch/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    mkdir -p "$WINEPREFIX"
    # A persistent server: every program started afterwards attaches to it at once.
    wineserver -p
    if ! wineboot -i >"$lumenra_wine_scratch/wineboot.log" 2>&1; then
        cat "$lumenra_wine_scratch/wineboot.log" >&2
        return 1
    fi
    lumenra_wine_fonts
}

# Makes the CJK font known to Wine under the names Windows programs ask for, so that
# Chinese text is drawn with real glyphs.
lumenra_wine_fonts() {
    local font=/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc family="WenQuanYi Zen Hei"
    [[ -f $font ]] || return 0
    cp "$font" "$WINEPREFIX/drive_c/windows/Fonts/"
    local reg=$lumenra_wine_scratch/fonts.reg name
    {
        printf 'REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows NT\\CurrentVersion\\FontSubstitutes]\r\n'
        for name in SimSun NSimSun "Microsoft YaHei" "Microsoft YaHei UI" SimHei; do
            printf '"%s"="%s"\r\n' "$name" "$family"
        done
    } >"$reg"
    wine regedit /S "$(printf 'Z:%s' "${reg//\//\\}")" >/dev/null 2>&1 || true
}

lumenra_wine_stop() {
    if [[ -n ${WINEPREFIX:-} && -d ${WINEPREFIX:-} ]]; then
        wineserver -k 2>/dev/null || true
    fi
    if [[ -n $lumenra_xvfb_pid ]]; then
        kill "$lumenra_xvfb_pid" 2>/dev/null || true
        wait "$lumenra_xvfb_pid" 2>/dev/null || true
        lumenra_xvfb_pid=
    fi
    if [[ -n $lumenra_wine_scratch ]]; then
        rm -rf "$lumenra_wine_scratch"
        lumenra_wine_scratch=
    fi
}
