# libogg, Tremor, libmad, libFLAC, libopus and libopusfile compiled from Debian's source packages
# (scripts/decoder-sources.sh), with the build's own flags, so that the fuzz build's coverage and sanitizers see inside the
# decoders. Used only when TOVREL_DECODER_SOURCES names the unpacked sources; the normal build
# links the system libraries. Defines PkgConfig::MAD and PkgConfig::TREMOR as the rest of the
# build expects them, and PkgConfig::OGG; libFLAC, libopus and libopusfile below.
set(src ${TOVREL_DECODER_SOURCES})
file(GLOB ogg_dir LIST_DIRECTORIES true ${src}/libogg-*)
file(GLOB tremor_dir LIST_DIRECTORIES true ${src}/libvorbisidec-*)
file(GLOB mad_dir LIST_DIRECTORIES true ${src}/libmad-*)
foreach(d ogg_dir tremor_dir mad_dir)
  if(NOT ${d})
    message(FATAL_ERROR "TOVREL_DECODER_SOURCES=${src} lacks ${d}: run scripts/decoder-sources.sh ${src}")
  endif()
endforeach()
set(gen ${CMAKE_BINARY_DIR}/decoder-include)

# Third-party code: its own warnings are not ours to fix, and its arithmetic leans on shifts of
# negative numbers throughout (defined by every compiler we use), so UBSan stays out of it;
# AddressSanitizer and the fuzzer's coverage go in. Frame pointers give LeakSanitizer whole
# stacks, which the suppression in tests/sanitizers/lsan.supp names a frame of.
set(third_party_options -w -fno-omit-frame-pointer -fno-sanitize=undefined)

# libogg: configure's one generated header, for a platform with <stdint.h>.
file(MAKE_DIRECTORY ${gen}/ogg)
file(WRITE ${gen}/ogg/config_types.h "#ifndef __CONFIG_TYPES_H__\n#define __CONFIG_TYPES_H__\n#include <stdint.h>\n"
  "typedef int16_t ogg_int16_t;\ntypedef uint16_t ogg_uint16_t;\ntypedef int32_t ogg_int32_t;\n"
  "typedef uint32_t ogg_uint32_t;\ntypedef int64_t ogg_int64_t;\ntypedef uint64_t ogg_uint64_t;\n#endif\n")
configure_file(${ogg_dir}/include/ogg/ogg.h ${gen}/ogg/ogg.h COPYONLY)
configure_file(${ogg_dir}/include/ogg/os_types.h ${gen}/ogg/os_types.h COPYONLY)
add_library(tovrel_src_ogg STATIC ${ogg_dir}/src/bitwise.c ${ogg_dir}/src/framing.c)
target_include_directories(tovrel_src_ogg PUBLIC ${gen})
target_compile_options(tovrel_src_ogg PRIVATE ${third_party_options})

# Tremor: its headers are included as <tremor/...>.
file(GLOB tremor_headers ${tremor_dir}/*.h)
file(COPY ${tremor_headers} DESTINATION ${gen}/tremor)
add_library(tovrel_src_tremor STATIC
  ${tremor_dir}/mdct.c ${tremor_dir}/block.c ${tremor_dir}/window.c ${tremor_dir}/synthesis.c
  ${tremor_dir}/info.c ${tremor_dir}/floor1.c ${tremor_dir}/floor0.c ${tremor_dir}/vorbisfile.c
  ${tremor_dir}/res012.c ${tremor_dir}/mapping0.c ${tremor_dir}/registry.c ${tremor_dir}/codebook.c
  ${tremor_dir}/sharedbook.c)
target_include_directories(tovrel_src_tremor PRIVATE ${tremor_dir})
target_link_libraries(tovrel_src_tremor PUBLIC tovrel_src_ogg)
target_compile_options(tovrel_src_tremor PRIVATE ${third_party_options})

# libmad: mad.h is made from the exported headers as its Makefile does, for this platform.
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(mad_defines FPM_64BIT SIZEOF_INT=4 SIZEOF_LONG=8 SIZEOF_LONG_LONG=8)
else()
  set(mad_defines FPM_DEFAULT SIZEOF_INT=4 SIZEOF_LONG=4 SIZEOF_LONG_LONG=8)
endif()
set(mad_h "#ifdef __cplusplus\nextern \"C\" {\n#endif\n")
foreach(d IN LISTS mad_defines)
  string(REPLACE "=" " " d "${d}")
  string(APPEND mad_h "# define ${d}\n")
endforeach()
foreach(h version.h fixed.h bit.h timer.h stream.h frame.h synth.h decoder.h)
  execute_process(COMMAND sed -n -f ${mad_dir}/mad.h.sed ${mad_dir}/${h} OUTPUT_VARIABLE part
                  COMMAND_ERROR_IS_FATAL ANY)
  string(APPEND mad_h "${part}\n")
endforeach()
string(APPEND mad_h "#ifdef __cplusplus\n}\n#endif\n")
file(WRITE ${gen}/mad.h "${mad_h}")
add_library(tovrel_src_mad STATIC
  ${mad_dir}/version.c ${mad_dir}/fixed.c ${mad_dir}/bit.c ${mad_dir}/timer.c ${mad_dir}/stream.c
  ${mad_dir}/frame.c ${mad_dir}/synth.c ${mad_dir}/decoder.c ${mad_dir}/layer12.c ${mad_dir}/layer3.c
  ${mad_dir}/huffman.c)
target_include_directories(tovrel_src_mad PRIVATE ${mad_dir} PUBLIC ${gen})
target_compile_definitions(tovrel_src_mad PRIVATE ${mad_defines})
target_compile_options(tovrel_src_mad PRIVATE ${third_party_options})

add_library(PkgConfig::TREMOR INTERFACE IMPORTED)
set_target_properties(PkgConfig::TREMOR PROPERTIES INTERFACE_LINK_LIBRARIES tovrel_src_tremor)
add_library(PkgConfig::OGG INTERFACE IMPORTED)
set_target_properties(PkgConfig::OGG PROPERTIES INTERFACE_LINK_LIBRARIES tovrel_src_ogg)
add_library(PkgConfig::MAD INTERFACE IMPORTED)
set_target_properties(PkgConfig::MAD PROPERTIES INTERFACE_LINK_LIBRARIES tovrel_src_mad)

# libFLAC, decoding only, in plain C (no intrinsics: the sanitizers and the coverage see one
# path), with its Ogg mapping over the libogg above. Defines PkgConfig::FLAC.
file(GLOB flac_dir LIST_DIRECTORIES true ${src}/flac-*)
file(GLOB opus_dir LIST_DIRECTORIES true ${src}/opus-*)
file(GLOB opusfile_dir LIST_DIRECTORIES true ${src}/opusfile-*)
foreach(d flac_dir opus_dir opusfile_dir)
  if(NOT ${d})
    message(FATAL_ERROR "TOVREL_DECODER_SOURCES=${src} lacks ${d}: run scripts/decoder-sources.sh ${src}")
  endif()
endforeach()
set(flac_src ${flac_dir}/src/libFLAC)
add_library(tovrel_src_flac STATIC
  ${flac_src}/bitmath.c ${flac_src}/bitreader.c ${flac_src}/cpu.c ${flac_src}/crc.c ${flac_src}/fixed.c
  ${flac_src}/float.c ${flac_src}/format.c ${flac_src}/lpc.c ${flac_src}/md5.c ${flac_src}/memory.c
  ${flac_src}/metadata_object.c ${flac_src}/stream_decoder.c ${flac_src}/ogg_decoder_aspect.c
  ${flac_src}/ogg_helper.c ${flac_src}/ogg_mapping.c)
target_include_directories(tovrel_src_flac PRIVATE ${flac_src}/include PUBLIC ${flac_dir}/include)
target_compile_definitions(tovrel_src_flac PRIVATE FLAC__NO_ASM FLAC__HAS_OGG=1 HAVE_LROUND=1 HAVE_STDINT_H=1 HAVE_INTTYPES_H=1
                                                   "PACKAGE_VERSION=\"source\"" PUBLIC FLAC__NO_DLL)
target_link_libraries(tovrel_src_flac PUBLIC tovrel_src_ogg m)
target_compile_options(tovrel_src_flac PRIVATE ${third_party_options})
add_library(PkgConfig::FLAC INTERFACE IMPORTED)
set_target_properties(PkgConfig::FLAC PROPERTIES INTERFACE_LINK_LIBRARIES tovrel_src_flac)

# libopus (floating point, as Debian builds it) and libopusfile without its HTTP part. The
# headers are included as <opus/opusfile.h>, as the system installs them. Defines
# PkgConfig::OPUSFILE.
file(GLOB opus_sources ${opus_dir}/celt/*.c ${opus_dir}/silk/*.c ${opus_dir}/silk/float/*.c ${opus_dir}/src/*.c)
list(FILTER opus_sources EXCLUDE REGEX "(_demo|opus_compare|mlp_train)\\.c$")
add_library(tovrel_src_opus STATIC ${opus_sources})
target_include_directories(tovrel_src_opus PRIVATE ${opus_dir} ${opus_dir}/celt ${opus_dir}/silk
                                                   ${opus_dir}/silk/float PUBLIC ${opus_dir}/include)
target_compile_definitions(tovrel_src_opus PRIVATE OPUS_BUILD USE_ALLOCA HAVE_LRINTF HAVE_LRINT)
target_link_libraries(tovrel_src_opus PUBLIC m)
target_compile_options(tovrel_src_opus PRIVATE ${third_party_options})
configure_file(${opusfile_dir}/include/opusfile.h ${gen}/opus/opusfile.h COPYONLY)
add_library(tovrel_src_opusfile STATIC ${opusfile_dir}/src/info.c ${opusfile_dir}/src/internal.c
                                       ${opusfile_dir}/src/opusfile.c ${opusfile_dir}/src/stream.c)
target_include_directories(tovrel_src_opusfile PRIVATE ${opusfile_dir}/include PUBLIC ${gen})
target_link_libraries(tovrel_src_opusfile PUBLIC tovrel_src_opus tovrel_src_ogg)
target_compile_options(tovrel_src_opusfile PRIVATE ${third_party_options})
add_library(PkgConfig::OPUSFILE INTERFACE IMPORTED)
set_target_properties(PkgConfig::OPUSFILE PROPERTIES INTERFACE_LINK_LIBRARIES tovrel_src_opusfile)
