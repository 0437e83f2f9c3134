#!/bin/sh
# Draws the About box logo (62 x 96, 24 bits per pixel): a golden key over a
# column of decimal numbers, the program's cipher text in miniature.
# Needs ImageMagick; run from this folder.
set -e
convert -size 62x96 gradient:'#163a6e'-'#1f7d86' \
    -fill none -stroke '#7fb8d8' -strokewidth 1 -draw "roundrectangle 1,1 60,94 6,6" \
    -stroke none -fill '#9ccfe0' -font DejaVu-Sans-Mono -pointsize 8 \
    -draw "text 5,50 '81'" -draw "text 5,60 '4'" -draw "text 5,70 '117'" \
    -draw "text 5,80 '9'" -draw "text 5,90 '56'" \
    -draw "text 44,52 '20'" -draw "text 44,62 '3'" -draw "text 46,90 '64'" \
    -fill none -stroke '#f2c14e' -strokewidth 5 -draw "circle 31,25 31,15" \
    -stroke none -fill '#f2c14e' \
    -draw "rectangle 29,35 33,86" -draw "rectangle 33,70 41,74" -draw "rectangle 33,79 39,83" \
    -fill '#fff1b8' -draw "rectangle 29,36 29,85" -draw "point 28,19" -draw "point 27,20" \
    -type TrueColor BMP3:logo.bmp
