document.write('<embed width="96" height="47" src="Bob\'s Münze & Co.swf">')
