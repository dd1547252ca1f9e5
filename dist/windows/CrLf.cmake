# Copies a text file with Windows line ends, so that Notepad shows its lines:
#   cmake -DINPUT=FILE -DOUTPUT=FILE -P CrLf.cmake
file(READ ${INPUT} text)
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUTPUT} "${text}")
