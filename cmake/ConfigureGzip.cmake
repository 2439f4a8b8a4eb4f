# cmake -DINPUT=<file> -DOUTPUT=<file.gz> -DPROJECT_VERSION=<version>
#       -DHERD_PACKAGE_MAINTAINER=<name <address>> -P ConfigureGzip.cmake
# Writes INPUT with its @PROJECT_VERSION@ and @HERD_PACKAGE_MAINTAINER@ put in
# as OUTPUT, compressed as Debian wants a manual page or a changelog: gzip at
# its best, with no name and no time stamp in the header, so the same input
# always gives the same bytes.
file(READ ${INPUT} text)
string(CONFIGURE "${text}" text @ONLY)
string(REGEX REPLACE "\\.gz$" "" plain ${OUTPUT})
file(WRITE ${plain} "${text}")
execute_process(COMMAND gzip -9nf ${plain} COMMAND_ERROR_IS_FATAL ANY)
