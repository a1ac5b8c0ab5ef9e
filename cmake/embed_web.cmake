# Compiles the whole web/ tree (plus files generated at build time, such as the
# decoder module) into a C++ source, so the executable needs no files beside it.
#
# Generated files are announced by web/CMakeLists.txt through the global
# properties WEB_GENERATED_FILES ("path/in/tree|/abs/file") and WEB_GENERATED_TARGETS.

function(embed_web_tree out)
  set(web_dir ${PROJECT_SOURCE_DIR}/web)
  file(GLOB_RECURSE web_files CONFIGURE_DEPENDS RELATIVE ${web_dir} ${web_dir}/*)
  set(entries "")
  set(deps "")
  foreach(f ${web_files})
    # the decoder's own source and the build description are not served
    if(f MATCHES "^decoder/" OR f MATCHES "CMakeLists.txt$")
      continue()
    endif()
    list(APPEND entries "${f}|${web_dir}/${f}")
    list(APPEND deps "${web_dir}/${f}")
  endforeach()
  get_property(generated GLOBAL PROPERTY WEB_GENERATED_FILES)
  get_property(gen_targets GLOBAL PROPERTY WEB_GENERATED_TARGETS)
  foreach(g ${generated})
    list(APPEND entries "${g}")
    string(REGEX REPLACE "^[^|]*\\|" "" abs "${g}")
    list(APPEND deps "${abs}")
  endforeach()
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/web_files.list)
  string(REPLACE ";" "\n" entries_text "${entries}")
  file(GENERATE OUTPUT ${list_file} CONTENT "${entries_text}\n")
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DLIST=${list_file} -DOUT=${out} -P ${PROJECT_SOURCE_DIR}/cmake/embed_web_gen.cmake
    DEPENDS ${deps} ${list_file} ${PROJECT_SOURCE_DIR}/cmake/embed_web_gen.cmake ${gen_targets}
    COMMENT "Embedding web files"
    VERBATIM)
endfunction()
