# Writes SIZE bytes of a repeating, position-dependent pattern to OUT, so a
# reader that loses its place produces different bytes.
set(chunk "")
foreach(i RANGE 0 255)
  string(APPEND chunk "${i},")
endforeach()
string(LENGTH "${chunk}" len)
math(EXPR reps "${SIZE} / ${len} + 1")
string(REPEAT "${chunk}" ${reps} data)
string(SUBSTRING "${data}" 0 ${SIZE} data)
file(WRITE ${OUT} "${data}")
