# cmake -DINPUT=<header> -DOUTPUT=<header> -P CopyHeader.cmake
# Copies one runtime header into the kit's include tree, where every header
# stands under herdan/: an include of another header of the tree
# ("console/Text.hpp") becomes one of its kit path ("herdan/console/Text.hpp").
file(READ ${INPUT} text)
string(REGEX REPLACE "#include \"([^\"]+)\"" "#include \"herdan/\\1\"" text "${text}")
file(WRITE ${OUTPUT} "${text}")
