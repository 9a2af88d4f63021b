# Builds the Windows Installer package with wixl from didezuv-zephrix.wxs.
#
#   cmake -DWIXL=wixl -DMSIBUILD=msibuild -DVERSION=1.1.0.2 -DSTAGE_DIR=DIR
#         -DICON=gauge.ico -DMANUFACTURER=NAME -DHOMEPAGE=URL -DOUTPUT=FILE.msi
#         -P make-msi.cmake
#
# VERSION is the four-part file version. Windows Installer compares only the
# first three fields of a product version, and the releases of this program
# differ in the fourth (the revision), so the package carries the version as
# the version block's text shows it, "1.01.0002": major, minor with two
# digits, revision with four, which Windows Installer reads as 1.1.2. The
# ProductCode is derived from the UpgradeCode and that version: the same for
# every build of one version, new for every version.
foreach(required WIXL MSIBUILD VERSION STAGE_DIR ICON MANUFACTURER HOMEPAGE OUTPUT)
  if(NOT DEFINED ${required} OR "${${required}}" STREQUAL "")
    message(FATAL_ERROR "make-msi.cmake: ${required} is not given")
  endif()
endforeach()

# The same for every version of the package, forever.
set(upgrade_code "95FE528B-06B9-4F1E-80D4-B144CDFAF948")

if(NOT VERSION MATCHES "^([0-9]+)\\.([0-9]+)\\.([0-9]+)\\.([0-9]+)$")
  message(FATAL_ERROR "make-msi.cmake: VERSION ${VERSION} is not major.minor.build.revision")
endif()
set(major ${CMAKE_MATCH_1})
set(minor ${CMAKE_MATCH_2})
set(revision ${CMAKE_MATCH_4})
if(major GREATER 255 OR minor GREATER 99 OR revision GREATER 9999)
  message(FATAL_ERROR "make-msi.cmake: VERSION ${VERSION} does not fit the text form major.mm.rrrr")
endif()
string(LENGTH "${minor}" length)
math(EXPR pad "2 - ${length}")
string(REPEAT "0" ${pad} minor_text)
string(APPEND minor_text "${minor}")
string(LENGTH "${revision}" length)
math(EXPR pad "4 - ${length}")
string(REPEAT "0" ${pad} revision_text)
string(APPEND revision_text "${revision}")
set(product_version "${major}.${minor_text}.${revision_text}")
set(display_version "${major}.${minor}.${revision}")

string(UUID product_code NAMESPACE ${upgrade_code} NAME "Didezuv Zephrix ${product_version}" TYPE SHA1 UPPER)

get_filename_component(output_dir "${OUTPUT}" DIRECTORY)
file(MAKE_DIRECTORY "${output_dir}")
# wixl writes the package in place; a failed run must not leave a part of one.
set(partial "${OUTPUT}.partial")
file(REMOVE "${partial}")
# wixl looks files up relative to the folder it runs in, never by an absolute
# path: it runs in the stage folder, and the icon is named relative to it.
file(RELATIVE_PATH icon_from_stage "${STAGE_DIR}" "${ICON}")
execute_process(
  COMMAND ${WIXL} --arch x86 -o ${partial}
    -D ProductVersion=${product_version}
    -D DisplayVersion=${display_version}
    -D ProductCode=${product_code}
    -D UpgradeCode=${upgrade_code}
    -D Manufacturer=${MANUFACTURER}
    -D HomePage=${HOMEPAGE}
    -D StageDir=.
    -D IconFile=${icon_from_stage}
    ${CMAKE_CURRENT_LIST_DIR}/didezuv-zephrix.wxs
  WORKING_DIRECTORY ${STAGE_DIR}
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  file(REMOVE "${partial}")
  message(FATAL_ERROR "wixl failed (${result}): no package made")
endif()
# The manifest as the window leaves one it writes itself: read-only, hidden
# and system (File attributes 1, 2 and 4, besides 512, vital), which wixl has
# no way to say.
execute_process(
  COMMAND ${MSIBUILD} ${partial} -q
    "UPDATE `File` SET `Attributes` = 519 WHERE `File` = 'VozivurOzurora.exe.manifest'"
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  file(REMOVE "${partial}")
  message(FATAL_ERROR "msibuild failed (${result}): no package made")
endif()
file(RENAME "${partial}" "${OUTPUT}")
message(STATUS "Made ${OUTPUT}: Didezuv Zephrix ${product_version} (${display_version}), ProductCode {${product_code}}")
