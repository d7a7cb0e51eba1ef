# Writes the manual page SOURCE to TARGET with VERSION in its title line
# ("RASTRON" becomes "RASTRON 1.0"): the version is written only in the
# changelog. Run as cmake -DSOURCE=... -DTARGET=... -DVERSION=... -P this file.
file(READ ${SOURCE} page)
string(REPLACE "\"RASTRON\" \"User Commands\"" "\"RASTRON ${VERSION}\" \"User Commands\"" page "${page}")
file(WRITE ${TARGET} "${page}")
