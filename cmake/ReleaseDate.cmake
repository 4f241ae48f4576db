# The release date SWEEPKIT_RELEASE_DATE (YYYY-MM-DD) in the forms the packages
# write it, all at noon UTC of that day:
#   SWEEPKIT_RELEASE_EPOCH    seconds since 1970 (help2man's SOURCE_DATE_EPOCH)
#   SWEEPKIT_RELEASE_RFC2822  "Wed, 16 Dec 2026 12:00:00 +0000" (Debian changelog)
#   SWEEPKIT_RELEASE_MONTH    "December 2026" (manual page headers)
# Worked out here rather than with date(1) so that every build, native or
# cross, configures the same text.
function(sweepkit_release_date_forms)
  if(NOT SWEEPKIT_RELEASE_DATE MATCHES "^([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$")
    message(FATAL_ERROR "SWEEPKIT_RELEASE_DATE is \"${SWEEPKIT_RELEASE_DATE}\", not YYYY-MM-DD")
  endif()
  set(parts ${CMAKE_MATCH_1} ${CMAKE_MATCH_2} ${CMAKE_MATCH_3})
  # Without leading zeros, which math() would read as octal.
  list(TRANSFORM parts REPLACE "^0+([0-9])" "\\1")
  list(GET parts 0 year)
  list(GET parts 1 month)
  list(GET parts 2 day)
  if(month LESS 1 OR month GREATER 12 OR day LESS 1 OR day GREATER 31)
    message(FATAL_ERROR "SWEEPKIT_RELEASE_DATE ${SWEEPKIT_RELEASE_DATE} is no date")
  endif()

  # Days since 1970-01-01 of a proleptic Gregorian date, counted in years that
  # begin in March so that the leap day ends a year.
  if(month LESS_EQUAL 2)
    math(EXPR y "${year} - 1")
    math(EXPR m "${month} + 9")
  else()
    set(y ${year})
    math(EXPR m "${month} - 3")
  endif()
  math(EXPR era "${y} / 400")
  math(EXPR year_of_era "${y} - ${era} * 400")
  math(EXPR day_of_year "(153 * ${m} + 2) / 5 + ${day} - 1")
  math(EXPR day_of_era "${year_of_era} * 365 + ${year_of_era} / 4 - ${year_of_era} / 100 + ${day_of_year}")
  math(EXPR days "${era} * 146097 + ${day_of_era} - 719468")

  math(EXPR epoch "${days} * 86400 + 12 * 3600")
  # 1970-01-01 was a Thursday.
  math(EXPR weekday "(${days} + 4) % 7")
  set(weekdays Sun Mon Tue Wed Thu Fri Sat)
  list(GET weekdays ${weekday} weekday_name)
  math(EXPR month_index "${month} - 1")
  set(short_months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  set(long_months January February March April May June July August September October November
                  December)
  list(GET short_months ${month_index} short_month)
  list(GET long_months ${month_index} long_month)
  if(day LESS 10)
    set(day "0${day}")
  endif()
  set(SWEEPKIT_RELEASE_EPOCH ${epoch} PARENT_SCOPE)
  set(SWEEPKIT_RELEASE_RFC2822 "${weekday_name}, ${day} ${short_month} ${year} 12:00:00 +0000"
      PARENT_SCOPE)
  set(SWEEPKIT_RELEASE_MONTH "${long_month} ${year}" PARENT_SCOPE)
endfunction()
sweepkit_release_date_forms()
