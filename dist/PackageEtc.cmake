# Run by CPack before it packs the staged files: the settings for every user go into /etc, where
# only the package puts them (an install into a prefix has none, and reads the program folder's).
file(COPY ${CPACK_PWB_ETC_SETTINGS}
  DESTINATION ${CPACK_TEMPORARY_INSTALL_DIRECTORY}/etc/PelorinWebBuilder)
