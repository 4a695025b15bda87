#!/bin/sh
# Draws the two pictures of the voice download how-to: a voice settings row with its info
# button, and a voice list row with its download cloud. Run from the repository root; the
# pictures are committed, so building never needs this.
set -eu
out=assets/voice_help
/usr/bin/convert -size 420x96 xc:'#F4F1EC' \
  -fill '#FFFFFF' -stroke '#D9D4CA' -draw 'roundrectangle 8,16 411,80 10,10' \
  -stroke none -fill '#1D1A16' -pointsize 15 -annotate +24+54 'System voice' \
  -fill '#57524A' -annotate +230+54 'Samantha' \
  -fill none -stroke '#2A6FDB' -strokewidth 2 -draw 'circle 380,48 380,59' \
  -stroke none -fill '#2A6FDB' -pointsize 14 -annotate +377+54 'i' \
  "$out/open-voice-details-compact.png"
/usr/bin/convert -size 420x96 xc:'#F4F1EC' \
  -fill '#FFFFFF' -stroke '#D9D4CA' -draw 'roundrectangle 8,16 411,80 10,10' \
  -stroke none -fill '#1D1A16' -pointsize 15 -annotate +24+54 'Ava (Premium)' \
  -fill none -stroke '#57524A' -strokewidth 2 -draw 'polygon 318,42 326,48 318,54' \
  -stroke '#2A6FDB' -draw 'ellipse 378,48 16,10 0,360' \
  -draw 'line 378,42 378,56' -draw 'polyline 373,51 378,56 383,51' \
  "$out/download-voice-compact.png"
