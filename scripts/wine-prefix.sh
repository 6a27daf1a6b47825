#!/usr/bin/env bash
# Makes the Wine prefix in $WINEPREFIX ready for Vornak: creates it when it does not exist yet and
# adds Wine's own fonts that its dialogs are laid out for (MS Sans Serif at every resolution,
# Tahoma, and Marlett for the caption buttons) where the prefix lacks them. Nothing else in an
# existing prefix changes, and no font file already there is replaced.
# scripts/run.sh prepares the user's prefix with it, tests/wine/session.sh each test run's, so the
# tests see the window as the user does.
set -euo pipefail
: "${WINEPREFIX:?wine-prefix.sh: set WINEPREFIX to the prefix to prepare}"
export WINEPREFIX

if [[ ! -f $WINEPREFIX/system.reg ]]; then
  mkdir -p "$WINEPREFIX"
  wineboot -i >"${VORNAK_WINEBOOT_LOG:-/dev/null}" 2>&1
fi

# Not every packaged Wine finds its own fonts by itself; in the prefix's Fonts folder it does.
# MS Sans Serif comes once for each code page's character set (sserifer.fon: Cyrillic, ...):
# without its own, a Russian or Greek system draws the dialogs in a wider stand-in font. And it
# comes once for 96 DPI (sserife*.fon, ssee*.fon) and once for 120 DPI and more (sseriff*.fon,
# ssef*.fon): a raster font serves only the resolutions of its own file, so without those a
# display scaled to 125 % or more gets Liberation Sans, which cuts the numbers. (Wine's
# ms_sans_serif.ttf alone still left 120 DPI in Liberation Sans, and adds nothing to these.)
# Only these: every further font file adds to the font cache Wine builds at first use.
fonts_dir=$WINEPREFIX/drive_c/windows/Fonts
wine_fonts=$(dirname "$(readlink -f "$(command -v wine)")")/../share/wine/fonts
if [[ ! -d $wine_fonts ]]; then
  echo "wine-prefix.sh: Wine's fonts are not in $wine_fonts; dialogs may show in a wider font" >&2
  exit 0
fi
mkdir -p "$fonts_dir"
for font in sserife.fon sserifee.fon sserifeg.fon sserifer.fon sserifet.fon ssee1255.fon ssee1256.fon \
            ssee1257.fon ssee874.fon \
            sseriff.fon sseriffe.fon sseriffg.fon sseriffr.fon sserifft.fon ssef1255.fon ssef1256.fon \
            ssef1257.fon ssef874.fon \
            marlett.ttf tahoma.ttf tahomabd.ttf; do
  # A font of that name already there (the user's own, or an earlier copy) is kept as it is.
  [[ -e $fonts_dir/$font || ! -f $wine_fonts/$font ]] && continue
  cp "$wine_fonts/$font" "$fonts_dir/$font"
done
