#!/bin/sh
# Draws the two pictures of the voice how-to as a software manager shows the steps: its search
# field holding a voice package's name, and the package's row with its Install button. Run from
# the repository root with ImageMagick installed; the pictures are committed, so building never
# needs this.
set -eu
out=assets/voice_help
convert -size 420x96 xc:'#F4F1EC' \
  -fill '#FFFFFF' -stroke '#D9D4CA' -strokewidth 1 -draw 'roundrectangle 8,24 411,72 24,24' \
  -fill none -stroke '#57524A' -strokewidth 2 -draw 'circle 38,46 38,53' -draw 'line 43,51 49,57' \
  -stroke none -fill '#1D1A16' -font DejaVu-Sans -pointsize 16 -annotate +62+54 'libflite1' \
  -fill '#2A6FDB' -draw 'rectangle 127,38 128,58' \
  "$out/open-voice-details-compact.png"
convert -size 420x96 xc:'#F4F1EC' \
  -fill '#FFFFFF' -stroke '#D9D4CA' -strokewidth 1 -draw 'roundrectangle 8,12 411,84 10,10' \
  -stroke none -fill '#1D1A16' -font DejaVu-Sans-Bold -pointsize 15 -annotate +24+42 'libflite1' \
  -fill '#57524A' -font DejaVu-Sans -pointsize 13 -annotate +24+64 'Speech voices' \
  -fill '#2A6FDB' -draw 'roundrectangle 300,30 396,66 8,8' \
  -fill '#FFFFFF' -font DejaVu-Sans-Bold -pointsize 14 -annotate +322+53 'Install' \
  "$out/download-voice-compact.png"
