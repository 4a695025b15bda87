#!/bin/sh
# Draws stand-in portraits of the twelve tutors: each tutor's initial in the serif face on the
# tutor's tile colour, at twice the arch's size. Any image serves as a portrait; these stand in
# until drawn ones exist. Run from the repository root; the pictures are committed, so building
# never needs this.
set -eu
out=assets/tutors
font=assets/fonts/instrument_serif/InstrumentSerif_400Regular.ttf
draw() {
    /usr/bin/convert -size 240x296 xc:"$2" \
        -font "$font" -pointsize 150 -fill '#57524A' -gravity center -annotate +0+8 "$3" \
        -strip "$out/$1.png"
}
draw hoeven '#F1EBE0' T
draw hale '#FBF1E9' B
draw barnaby '#E8F1E9' B
draw tamsara '#FBF1E9' T
draw tessing '#F1EBE0' A
draw vondale '#FBF1E9' G
draw yaoshen '#E8F1E9' Y
draw pellow '#F1EBE0' H
draw teague '#F1EBE0' E
draw bellwright '#FBF1E9' N
draw joryfenner '#F1EBE0' J
draw mabel '#FBF1E9' M
