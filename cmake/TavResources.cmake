# Named raw-data resources.
#
# A program is linked as a "raw" executable into ${CMAKE_BINARY_DIR}/raw and then
# packed into ${TAV_BIN_DIR}: the packed file is the raw executable followed by
# the resource bytes, a directory and a fixed-size footer (tools/rcembed.cpp).
# The loader maps only the ELF segments, so appended data costs nothing at
# start-up however large it is, and readers stream it straight from the file.

set(TAV_RAW_DIR ${CMAKE_BINARY_DIR}/raw)

# tav_add_raw_executable(<target> sources...)
# An executable whose file is meant to be packed by tav_pack_executable.
function(tav_add_raw_executable TARGET)
  add_executable(${TARGET} ${ARGN})
  set_target_properties(${TARGET} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${TAV_RAW_DIR})
endfunction()

# tav_pack_executable(<output name> <raw target>
#                     [RESOURCES <name> <file> ...]
#                     [DEPENDS <target> ...])
# Writes ${TAV_BIN_DIR}/<output name> and a target <output name>_packed.
# Files listed as resources may be produced by custom commands of the targets
# given in DEPENDS.
function(tav_pack_executable NAME RAW_TARGET)
  cmake_parse_arguments(P "" "OUTPUT_DIR" "RESOURCES;DEPENDS" ${ARGN})
  if(NOT P_OUTPUT_DIR)
    set(P_OUTPUT_DIR ${TAV_BIN_DIR})
  endif()
  set(out ${P_OUTPUT_DIR}/${NAME})
  set(args)
  set(files)
  list(LENGTH P_RESOURCES count)
  math(EXPR odd "${count} % 2")
  if(odd)
    message(FATAL_ERROR "tav_pack_executable(${NAME}): RESOURCES takes name/file pairs")
  endif()
  while(P_RESOURCES)
    list(POP_FRONT P_RESOURCES rname rfile)
    list(APPEND args "${rname}=${rfile}")
    list(APPEND files "${rfile}")
  endwhile()
  # What went into it, for scripts/release.sh, which packs the release's
  # programs from the same parts: the raw program, then NAME=FILE lines.
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/packing/${NAME}.packing
    CONTENT "$<TARGET_FILE:${RAW_TARGET}>\n$<JOIN:${args},\n>\n")
  add_custom_command(OUTPUT ${out}
    COMMAND tav_rcembed ${out} $<TARGET_FILE:${RAW_TARGET}> ${args}
    DEPENDS ${RAW_TARGET} tav_rcembed ${files}
    COMMENT "Packing ${NAME}"
    VERBATIM)
  add_custom_target(${NAME}_packed ALL DEPENDS ${out})
  if(P_DEPENDS)
    add_dependencies(${NAME}_packed ${P_DEPENDS})
  endif()
  set_property(TARGET ${NAME}_packed PROPERTY TAV_PACKED_FILE ${out})
endfunction()
