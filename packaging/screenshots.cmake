# The screenshots in docs/screenshots as the metainfo shows them: the known
# ones first, in this order and with these captions, the first one being the
# default; then any other picture, captioned from its file name
# ("menu-delay.png" becomes "Menu delay").
set(ZEPHRIX_SCREENSHOT_ORDER speed-page tweaks-page after-optimize)
set(ZEPHRIX_SCREENSHOT_CAPTION_speed-page "Choosing the speed of the Internet connection")
set(ZEPHRIX_SCREENSHOT_CAPTION_tweaks-page "The browser tweaks and how menus open")
set(ZEPHRIX_SCREENSHOT_CAPTION_after-optimize "The message after Optimize: the preferences are written")
set(ZEPHRIX_SCREENSHOT_CAPTION_wayland-speed-page "On a Wayland desktop, drawn natively")

# Sorts the file names in the list named `list_name` into the order above.
function(zephrix_order_screenshots list_name)
  set(ordered)
  set(rest ${${list_name}})
  list(SORT rest)
  foreach(stem IN LISTS ZEPHRIX_SCREENSHOT_ORDER)
    list(FIND rest "${stem}.png" at)
    if(at GREATER -1)
      list(APPEND ordered "${stem}.png")
      list(REMOVE_AT rest ${at})
    endif()
  endforeach()
  set(${list_name} ${ordered} ${rest} PARENT_SCOPE)
endfunction()

function(zephrix_screenshot_caption file_name out_caption)
  get_filename_component(stem "${file_name}" NAME_WE)
  if(DEFINED ZEPHRIX_SCREENSHOT_CAPTION_${stem})
    set(caption "${ZEPHRIX_SCREENSHOT_CAPTION_${stem}}")
  else()
    string(REGEX REPLACE "[-_]+" " " caption "${stem}")
    string(SUBSTRING "${caption}" 0 1 first)
    string(SUBSTRING "${caption}" 1 -1 rest)
    string(TOUPPER "${first}" first)
    set(caption "${first}${rest}")
  endif()
  # The caption goes into XML.
  string(REPLACE "&" "&amp;" caption "${caption}")
  string(REPLACE "<" "&lt;" caption "${caption}")
  string(REPLACE ">" "&gt;" caption "${caption}")
  set(${out_caption} "${caption}" PARENT_SCOPE)
endfunction()
